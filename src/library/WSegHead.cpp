/*
 * Turns mouse, keyboard and touch input on a segment's title line into two signals, Flip and
 * Download. event() sees everything first and takes right clicks, row keys and long presses; what
 * it leaves goes to the usual handlers, where a left release becomes a toggle. The head keeps no
 * open or closed state: its owner decides and reports back through Expand and Tally.
 */
#include "WSegHead.h"

#include "library/Elide.h"
#include "library/MenuPoint.h"
#include "library/WAction.h"
#include "window/Icon.h"
#include "window/Rows.h"
#include "window/Tip.h"

#include <QGestureEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTapAndHoldGesture>

WSegHead::WSegHead(const QString& name, bool offers) : offers(offers) {
  setObjectName("head");
  setCursor(Qt::PointingHandCursor);
  // Without this grab Qt delivers no gesture events, and the long press in event() would never
  // open the menu.
  grabGesture(Qt::TapAndHoldGesture);
  Rows::Make(this, name);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(15, 15, 15, 0);
  layout->setSpacing(0);
  auto* label = new QLabel(Elide(name));
  label->setObjectName("name");
  label->setTextFormat(Qt::PlainText);
  label->setToolTip(Tip(name));
  arrow = new QLabel;
  effect = new QGraphicsOpacityEffect(arrow);
  effect->setOpacity(1.0);
  arrow->setGraphicsEffect(effect);
  count = new QLabel;
  count->setObjectName("count");
  count->setContentsMargins(6, 0, 6, 0);
  count->hide();
  layout->addWidget(label);
  layout->addStretch();
  layout->addWidget(count);
  layout->addWidget(arrow);
}

void WSegHead::Tally(const Watched::Count& c) {
  count->setText(tr("%1 of %2 watched").arg(c.done).arg(c.total));
  count->setVisible(c.total > 0);
}

void WSegHead::Expand(bool expanded) {
  arrow->setPixmap(Icon::Icons.value(expanded ? "dw" : "uw"));
}

void WSegHead::mouseReleaseEvent(QMouseEvent* e) {
  // While the segment is held open, the release goes to the base class, which ignores it, so it
  // travels on to the parent widget.
  if (e->button() != Qt::LeftButton || !clickable) return QWidget::mouseReleaseEvent(e);
  Toggle();
}

void WSegHead::Toggle() {
  if (clickable) emit Flip();
}

bool WSegHead::event(QEvent* e) {
  // Taken here, a right release never reaches mouseReleaseEvent. It is consumed even when the head
  // has no menu to offer.
  if (e->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
    const QPointF g = static_cast<QMouseEvent*>(e)->screenPos();
    Menu(MenuPoint(g));
    return true;
  }
  if (e->type() == QEvent::KeyPress) {
    // Keys go through Toggle, so a segment that is held open ignores them as it does clicks.
    const auto open = [this] { Toggle(); };
    const auto menu = [this](const QPoint& p) { Menu(p); };
    if (Rows::Key(this, static_cast<QKeyEvent*>(e), open, menu)) return true;
  }
  if (e->type() == QEvent::Gesture) {
    auto* hold = static_cast<QTapAndHoldGesture*>(
        static_cast<QGestureEvent*>(e)->gesture(Qt::TapAndHoldGesture));
    // One hold can deliver several gesture events; acting on the started state alone opens the
    // menu once.
    if (hold && hold->state() == Qt::GestureStarted) {
      const QPointF p = hold->position();
      Menu(MenuPoint(p));
    }
    return true;
  }
  return QWidget::event(e);
}

void WSegHead::Menu(const QPoint& pos) {
  if (!offers) return;
  // A child of the head, so it opens the way the panel reads.
  QMenu menu(this);
  auto* a = new WAction(tr("Add Segment to Download List"), &menu);
  connect(a, &QAction::triggered, this, &WSegHead::Download);
  menu.addAction(a);
  // exec() blocks until the menu closes, so the menu and its action can live on the stack;
  // Download is emitted while it runs.
  menu.exec(pos);
}
