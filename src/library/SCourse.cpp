/*
 * Builds the page of one course from its item list and makes the rows of a large course only when
 * they are needed. Course lays the items out as entries and fills made, which runs parallel to
 * entries and holds null for a row not built yet. Opening a segment, a prerequisite in another
 * segment or a step to a neighbouring media leads through Make or the segment's fill callback to
 * Fill, which builds that segment's rows with Row. Code that needs a row's widget should therefore
 * go through Make.
 */
#include "SCourse.h"

#include "library/Elide.h"
#include "library/WExam.h"
#include "library/WMedia.h"
#include "library/WSegment.h"
#include "library/WText.h"
#include "library/WSegHead.h"
#include "window/BButton.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

SCourse::SCourse(SDownloads* downloads) : downloads(downloads) {
  offlineMark = new QLabel(tr("Offline"));
  offlineMark->setObjectName("desc");
  offlineMark->setToolTip(tr("Course Offline."));
  offlineMark->hide();
  rowLayout->addWidget(offlineMark);
}

void SCourse::Offline(bool offline) {
  offlineMark->setVisible(offline);
}

void SCourse::Course(const QDir& folder, const QJsonObject& info, const QJsonArray& items,
                     const QJsonObject& progress) {
  // Sent while the old rows still exist, so that a listener can let go of them before they are
  // taken away below.
  emit Rebuilding();
  // Takes seen, lid and cid as they stand now, so they have to be set before Course is called. The
  // segments and media rows get the address of ref, not a copy.
  ref = {downloads, seen, lid, cid};
  title->setText(Elide(info.value("name").toString()));
  // Deleted later rather than at once, since a signal of one of the old widgets may have led here.
  if (QWidget* old = scroll->takeWidget()) old->deleteLater();
  content = new QWidget;
  contentLayout = new QVBoxLayout(content);
  contentLayout->setSpacing(0);
  contentLayout->setContentsMargins(0, 0, 0, 10);

  this->folder = folder;
  this->progress = progress;
  searched.clear();
  entries = Format::Layout(items);
  made = QVector<QWidget*>(entries.size(), nullptr);
  int contents = 0;
  for (int i = 0; i < entries.size(); ++i) {
    const Format::Entry& e = entries[i];
    if (e.item.value("type").toString() != "seg") {
      ++contents;
      // Contents before the first segment stand on the page itself.
      if (e.segment < 0) Row(i);
      continue;
    }
    auto* s = new WSegment(e.item, &ref);
    s->fill = [this, i] { Fill(i); };
    contentLayout->addWidget(s);
    made[i] = s;
  }
  // A second pass, because whether rows are made at once depends on the number of contents in the
  // whole course, which is known only after the first.
  for (int i = 0; i < entries.size(); ++i) {
    const Format::Entry& e = entries[i];
    if (e.segment < 0) continue;
    // From the item, not the row: the head counts media whose rows may not exist yet.
    const QString type = e.item.value("type").toString();
    if (type == "vid" || type == "aud")
      static_cast<WSegment*>(made[e.segment])
          ->media.append({Format::Id(e.item.value("_id").toString()), Format::Seconds(e.item)});
    // Made already with its segment's other rows.
    if (made[i]) continue;
    // In a small course the first content of a segment builds all of that segment's rows, and the
    // check above then skips the others.
    if (contents <= kEager) {
      Make(i);
    } else {
      // Until its rows are made, a segment searches their texts as the rows would.
      static_cast<WSegment*>(made[e.segment])
          ->pending.append({e.item.value("name").toString().toLower(),
                            e.item.value("desc").toString().toLower()});
    }
  }
  contentLayout->addStretch();
  // Done after the second pass, when each segment's media list is complete. Rows not made yet are
  // null, which qobject_cast passes over.
  if (ref.seen)
    for (QWidget* w : made)
      if (auto* s = qobject_cast<WSegment*>(w)) s->Watch(ref.seen);
  // The scroll area gets the page once its layout is filled, as QScrollArea expects.
  scroll->setWidget(content);
  show();
}

void SCourse::Focus() {
  // keyed is used up by the first call, so later calls leave the focus where it is.
  if (!keyed) return;
  keyed = false;
  for (QWidget* w = content->nextInFocusChain(); w != content && content->isAncestorOf(w);
       w = w->nextInFocusChain())
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(content)) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  // A course without rows: the way back.
  back->setFocus(Qt::TabFocusReason);
}

QWidget* SCourse::Make(int i) {
  // Only a row inside a segment can still be missing: segments and top-level contents are made in
  // Course's first pass.
  if (!made[i] && entries[i].segment >= 0)
    static_cast<WSegment*>(made[entries[i].segment])->Fill();
  return made[i];
}

void SCourse::Fill(int s) {
  auto* segment = static_cast<WSegment*>(made[s]);
  // Made after every segment's head: Tab has to reach them right after their own.
  QWidget* before = segment->head;
  // Layout gives each content the latest segment before it, so a segment's entries are contiguous
  // and the loop ends at the next segment. Row does not look for an existing widget, so this must
  // run only once per segment.
  for (int i = s + 1; i < entries.size() && entries[i].segment == s; ++i) {
    Row(i);
    QWidget::setTabOrder(before, made[i]);
    before = made[i];
  }
  segment->pending.clear();
  // Rows made while a search is active have to be filtered like those already there.
  if (!searched.isEmpty()) segment->Search(searched);
}

// Builds the widget of one content and enters it in made. A prerequisite always has a lower index,
// so making it first may fill earlier segments in turn, but the chain ends. The cast to WExam
// holds because Layout sets preq only for exams.
void SCourse::Row(int i) {
  const Format::Entry& e = entries[i];
  const QString type = e.item.value("type").toString();
  auto* segment = e.segment >= 0 ? static_cast<WSegment*>(made[e.segment]) : nullptr;
  // The exam it waits for comes first in course order; its segment may not be open yet.
  auto* preq = e.preq >= 0 ? static_cast<WExam*>(Make(e.preq)) : nullptr;
  WContent* c;
  if (type == "vid" || type == "aud") {
    auto* m = new WMedia(e.number, e.item, segment, preq, &ref, folder);
    connect(m, &WMedia::Remove, this, [this, m] { emit Remove(m); });
    c = m;
  } else if (type == "txt" || type == "dls") {
    c = new WText(e.number, e.item, segment, preq, folder);
  } else {
    // Only "exm" is left here: Layout drops unknown types, and segments never reach Row.
    c = new WExam(e.number, e.item, segment, preq, progress);
  }
  connect(c, &WContent::Chosen, this, [this, c] { emit Chosen(c); });
  if (segment)
    segment->Add(c);
  else
    contentLayout->addWidget(c);
  made[i] = c;
}

void SCourse::Search(const QString& text) {
  searched = text;
  // These are the direct children only, segments and top-level rows; a segment passes the search
  // on to its own contents.
  for (QObject* o : content->children())
    if (auto* s = qobject_cast<WSearch*>(o)) s->Search(text);
}

void SCourse::Marks() {
  // Rows made later read the state when they are made.
  for (QWidget* w : made)
    if (auto* c = qobject_cast<WContent*>(w)) c->Marks();
}

WMedia* SCourse::Neighbour(const WMedia* now, int step) {
  const int at = made.indexOf(const_cast<WMedia*>(now));
  if (at < 0) return nullptr;
  // step gives the direction, 1 or -1, and must not be 0. Whether a media is enabled can be asked
  // only of its row, so rows in unopened segments are made on the way. There is no wrapping round:
  // past either end the result is null.
  for (int i = at + step; i >= 0 && i < entries.size(); i += step) {
    const QString type = entries[i].item.value("type").toString();
    if (type != "vid" && type != "aud") continue;
    auto* m = qobject_cast<WMedia*>(Make(i));
    if (m && m->isEnabled()) return m;
  }
  return nullptr;
}
