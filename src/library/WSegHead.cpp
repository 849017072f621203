#include "WSegHead.h"

#include "library/Elide.h"
#include "library/WSegment.h"
#include "window/Icon.h"
#include "window/Tip.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

WSegHead::WSegHead(WSegment* segment) : segment(segment) {
  setObjectName("head");
  setCursor(Qt::PointingHandCursor);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(15, 15, 15, 0);
  layout->setSpacing(0);
  auto* name = new QLabel(Elide(segment->name));
  name->setObjectName("name");
  name->setTextFormat(Qt::PlainText);
  name->setToolTip(Tip(segment->name));
  arrow = new QLabel;
  effect = new QGraphicsOpacityEffect(arrow);
  effect->setOpacity(1.0);
  arrow->setGraphicsEffect(effect);
  layout->addWidget(name);
  layout->addStretch();
  layout->addWidget(arrow);
}

void WSegHead::Expand(bool expanded) {
  arrow->setPixmap(Icon::Icons.value(expanded ? "dw" : "uw"));
}

void WSegHead::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !clickable) return QWidget::mouseReleaseEvent(e);
  segment->expanded = !segment->expanded;
  segment->body->setVisible(segment->expanded);
  Expand(segment->expanded);
}
