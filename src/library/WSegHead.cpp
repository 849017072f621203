#include "WSegHead.h"

#include "app/Configs.h"
#include "downloads/Batch.h"
#include "downloads/SDownloads.h"
#include "library/Elide.h"
#include "library/MenuPoint.h"
#include "library/SCourse.h"
#include "library/WAction.h"
#include "library/WMedia.h"
#include "library/WSegment.h"
#include "progress/Seen.h"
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
#include <QVBoxLayout>


WSegHead::WSegHead(WSegment* segment) : segment(segment) {
  setObjectName("head");
  setCursor(Qt::PointingHandCursor);
  grabGesture(Qt::TapAndHoldGesture);
  Rows::Make(this, segment->name);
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
  count = new QLabel;
  count->setObjectName("count");
  count->setContentsMargins(6, 0, 6, 0);
  count->hide();
  layout->addWidget(name);
  layout->addStretch();
  layout->addWidget(count);
  layout->addWidget(arrow);
}

void WSegHead::Watch(Seen* seen) {
  Count();
  connect(seen, &Seen::Changed, this,
          [this](const QByteArray&, const QByteArray&, const QByteArray& mid) {
            for (const Watched::Media& m : segment->media)
              if (m.id == mid) return Count();
          });
}

void WSegHead::Count() {
  const Watched::Count c = Watched::Tally(Seen::Stored(segment->media));
  count->setText(tr("%1 of %2 watched").arg(c.done).arg(c.total));
  count->setVisible(c.total > 0);
}

void WSegHead::Expand(bool expanded) {
  arrow->setPixmap(Icon::Icons.value(expanded ? "dw" : "uw"));
}

void WSegHead::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !clickable) return QWidget::mouseReleaseEvent(e);
  Toggle();
}

void WSegHead::Toggle() {
  if (!clickable) return;
  segment->Fill();
  segment->expanded = !segment->expanded;
  segment->body->setVisible(segment->expanded);
  Expand(segment->expanded);
}

bool WSegHead::event(QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
    const QPointF g = static_cast<QMouseEvent*>(e)->screenPos();
    Menu(MenuPoint(g));
    return true;
  }
  if (e->type() == QEvent::KeyPress) {
    const auto open = [this] { Toggle(); };
    const auto menu = [this](const QPoint& p) { Menu(p); };
    if (Rows::Key(this, static_cast<QKeyEvent*>(e), open, menu)) return true;
  }
  if (e->type() == QEvent::Gesture) {
    auto* hold = static_cast<QTapAndHoldGesture*>(
        static_cast<QGestureEvent*>(e)->gesture(Qt::TapAndHoldGesture));
    if (hold && hold->state() == Qt::GestureStarted) {
      const QPointF p = hold->position();
      Menu(MenuPoint(p));
    }
    return true;
  }
  return QWidget::event(e);
}

void WSegHead::Menu(const QPoint& pos) {
  // Its one entry needs the course view's download list.
  const SCourse* course = segment->course;
  if (!course || !course->downloads) return;
  // A child of the head, so it opens the way the panel reads.
  QMenu menu(this);
  auto* a = new WAction(tr("Add Segment to Download List"), &menu);
  connect(a, &QAction::triggered, this, &WSegHead::AddDownloads);
  menu.addAction(a);
  menu.exec(pos);
}

void WSegHead::AddDownloads() {
  const SCourse* course = segment->course;
  if (!course || !course->downloads) return;
  QVector<Batch::File> files;
  segment->Fill();
  for (int i = 0; i < segment->layout->count(); ++i) {
    auto* m = qobject_cast<WMedia*>(segment->layout->itemAt(i)->widget());
    Batch::File f;
    if (m && Batch::Wanted(m->item, m->name, CONFS->vlow, m->folder, &f)) files << f;
  }
  course->downloads->Add(course->lid, course->cid, files);
}
