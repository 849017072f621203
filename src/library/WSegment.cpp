#include "WSegment.h"

#include "library/Format.h"
#include "library/Link.h"
#include "library/WSegHead.h"

#include <QLabel>
#include <QVBoxLayout>

WSegment::WSegment(const QJsonObject& item, SCourse* course)
    : name(item.value("name").toString()), desc(item.value("desc").toString()), course(course) {
  auto* frame = new QVBoxLayout(this);
  frame->setContentsMargins(0, 0, 0, 0);
  frame->setSpacing(0);
  head = new WSegHead(this);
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
  body->hide();
  head->Expand(false);
}

void WSegment::Fill() {
  if (!fill) return;
  const std::function<void()> run = std::move(fill);
  fill = nullptr;
  run();
}

bool WSegment::Search(const QString& text) {
  bool any = false;
  for (QObject* o : body->children())
    if (auto* s = qobject_cast<WSearch*>(o)) any = s->Search(text) || any;
  for (const auto& [lname, ldesc] : pending)
    any = any || lname.contains(text) || ldesc.contains(text);
  // The segment's own texts are compared as stored, not lowered.
  const bool shown = any || text.isEmpty() || name.contains(text) || desc.contains(text);
  setVisible(shown);
  return shown;
}
