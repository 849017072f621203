#include "SCourse.h"

#include "library/Elide.h"
#include "library/Format.h"
#include "library/WExam.h"
#include "library/WMedia.h"
#include "library/WSegment.h"
#include "library/WText.h"
#include "library/WSegHead.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

SCourse::SCourse(SDownloads* downloads) : downloads(downloads) {}

void SCourse::Course(const QDir& folder, const QJsonObject& info, const QJsonArray& items,
                     const QJsonObject& progress) {
  emit Rebuilding();
  title->setText(Elide(info.value("name").toString()));
  if (QWidget* old = scroll->takeWidget()) old->deleteLater();
  content = new QWidget;
  contentLayout = new QVBoxLayout(content);
  contentLayout->setSpacing(0);
  contentLayout->setContentsMargins(0, 0, 0, 10);

  const QVector<Format::Entry> entries = Format::Layout(items);
  QVector<QWidget*> made(entries.size(), nullptr);
  for (int i = 0; i < entries.size(); ++i) {
    const Format::Entry& e = entries[i];
    const QString type = e.item.value("type").toString();
    if (type == "seg") {
      auto* s = new WSegment(e.item);
      contentLayout->addWidget(s);
      made[i] = s;
      continue;
    }
    auto* segment = e.segment >= 0 ? static_cast<WSegment*>(made[e.segment]) : nullptr;
    auto* preq = e.preq >= 0 ? static_cast<WExam*>(made[e.preq]) : nullptr;
    // From the item, not the row: the head counts media whose rows may not exist yet.
    if (segment && (type == "vid" || type == "aud"))
      segment->media.append({Format::Id(e.item.value("_id").toString()), Format::Seconds(e.item)});
    WContent* c;
    if (type == "vid" || type == "aud")
      c = new WMedia(e.number, e.item, segment, preq, this, folder);
    else if (type == "txt" || type == "dls")
      c = new WText(e.number, e.item, segment, preq, folder);
    else
      c = new WExam(e.number, e.item, segment, preq, progress);
    (segment ? segment->layout : contentLayout)->addWidget(c);
    made[i] = c;
  }
  contentLayout->addStretch();
  if (seen)
    for (QWidget* w : made)
      if (auto* s = qobject_cast<WSegment*>(w)) s->head->Watch(seen);
  scroll->setWidget(content);
  show();
}

void SCourse::Search(const QString& text) {
  for (QObject* o : content->children())
    if (auto* s = qobject_cast<WSearch*>(o)) s->Search(text);
}
