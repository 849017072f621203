/*
 * Joins a clickable head to a body whose rows are made late. The owner leaves a function in fill
 * and the searchable texts in pending; the first Flip or Download runs that function through Fill.
 * Rows put in with Add report through Marked, and a marked row forces the body open and blocks the
 * head. The head's count is taken from media, not from the rows, so it works before any row
 * exists.
 */
#include "WSegment.h"

#include "app/Configs.h"
#include "downloads/Batch.h"
#include "downloads/SDownloads.h"
#include "library/CourseRef.h"
#include "library/Format.h"
#include "library/Link.h"
#include "library/WContent.h"
#include "library/WMedia.h"
#include "library/WSegHead.h"
#include "progress/Seen.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QVBoxLayout>

WSegment::WSegment(const QJsonObject& item, const CourseRef* course)
    : name(item.value("name").toString()), desc(item.value("desc").toString()), course(course) {
  auto* frame = new QVBoxLayout(this);
  frame->setContentsMargins(0, 0, 0, 0);
  frame->setSpacing(0);
  head = new WSegHead(name, course && course->downloads);
  connect(head, &WSegHead::Flip, this, &WSegment::Flip);
  connect(head, &WSegHead::Download, this, &WSegment::Download);
  frame->addWidget(head);
  body = new QWidget;
  layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 7, 0, 7);
  layout->setSpacing(0);
  if (Format::HasText(desc)) {
    auto* label = new QLabel(Format::SegmentDesc(desc));
    label->setObjectName("desc");
    label->setTextFormat(Qt::RichText);
    label->setContentsMargins(15, 0, 15, 7);
    label->setWordWrap(true);
    Link::Wire(label);
    layout->addWidget(label);
  }
  frame->addWidget(body);
  // Matches the initial expanded == false; body, arrow and flag have to change together, as in
  // Flip and Hold.
  body->hide();
  head->Expand(false);
}

void WSegment::Fill() {
  if (!fill) return;
  // The function is moved out and fill is cleared before the run, so a nested call returns at once
  // and rows are not made twice. The explicit nullptr is needed because a moved-from std::function
  // may still hold something.
  const std::function<void()> run = std::move(fill);
  fill = nullptr;
  run();
}

void WSegment::Flip() {
  Fill();
  expanded = !expanded;
  body->setVisible(expanded);
  head->Expand(expanded);
}

void WSegment::Add(WContent* row) {
  layout->addWidget(row);
  connect(row, &WContent::Marked, this, &WSegment::Hold);
}

// Unmarking only frees the head again: the body stays open until the user closes it.
void WSegment::Hold(bool on) {
  head->clickable = !on;
  head->effect->setOpacity(on ? 0.3 : 0.999);
  held = on;
  if (on) {
    expanded = true;
    body->show();
    head->Expand(true);
  }
}

void WSegment::Watch(Seen* seen) {
  // The first count reads media as it is now, so media should be set before this call.
  Count();
  connect(seen, &Seen::Changed, this,
          [this](const QByteArray&, const QByteArray&, const QByteArray& mid) {
            for (const Watched::Media& m : media)
              if (m.id == mid) return Count();
          });
}

void WSegment::Count() {
  // Recounts from the stored figures each time instead of adjusting a number, so repeated signals
  // cannot make it drift.
  head->Tally(Watched::Tally(Seen::Stored(media)));
}

void WSegment::Download() {
  if (!course || !course->downloads) return;
  QVector<Batch::File> files;
  // The loop below finds the media among the rows in the layout, so a segment that was never
  // opened needs its rows made first.
  Fill();
  for (int i = 0; i < layout->count(); ++i) {
    // The cast gives null for the description label and for rows that are not media; those are
    // skipped.
    auto* m = qobject_cast<WMedia*>(layout->itemAt(i)->widget());
    Batch::File f;
    if (m && Batch::Wanted(m->item, m->name, CONFS->vlow, m->folder, &f)) files << f;
  }
  course->downloads->Add(course->lid, course->cid, files);
}

bool WSegment::Search(const QString& text) {
  bool any = false;
  // The row's Search stands left of || on purpose: swapped, the first match would short-circuit
  // and the later rows would keep their old visibility.
  for (QObject* o : body->children())
    if (auto* s = qobject_cast<WSearch*>(o)) any = s->Search(text) || any;
  for (const auto& [lname, ldesc] : pending)
    any = any || lname.contains(text) || ldesc.contains(text);
  // The segment's own texts are compared as stored, not lowered.
  const bool shown = any || text.isEmpty() || name.contains(text) || desc.contains(text);
  setVisible(shown);
  return shown;
}
