#include "WSlider.h"

#include "window/SClickable.h"
#include "window/Tip.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QToolTip>

#include <algorithm>
#include <cmath>

WSlider::WSlider(int minimum, int maximum, int value) {
  setOrientation(Qt::Horizontal);
  setFocusPolicy(Qt::NoFocus);
  setRange(minimum, maximum);
  setValue(value);
  // Wraps the application style; a child of the slider so it goes with it.
  auto* clickable = new SClickable;
  clickable->setParent(this);
  setStyle(clickable);
}

bool WSlider::event(QEvent* e) {
  if (e->type() != QEvent::ToolTip || !chapters || chapters->isEmpty()) return QSlider::event(e);
  auto* help = static_cast<QHelpEvent*>(e);
  QToolTip::showText(help->globalPos(), " ", this);
  // An empty seek bar has maximum 0: measure against 1 as the painting does.
  const int range = std::max(maximum(), 1);
  const Chapter* found = nullptr;
  for (const Chapter& c : *chapters) {
    // A chapter second from the network times the width does not fit an int.
    if (qint64(c.start) * (width() - 2) / range > help->x()) break;
    found = &c;
  }
  if (found) QToolTip::showText(help->globalPos(), Tip(found->title), this);
  return true;
}

void WSlider::paintEvent(QPaintEvent*) {
  QStyleOptionSlider opt;
  initStyleOption(&opt);
  const int w = width();
  const int y = height() / 2 - 1;
  const long reach = std::lround(fraction * w);
  const double scale = double(w) / std::max(maximum(), 1);
  const long done = std::lround(value() * scale);

  QPainter p(this);
  auto band = [&](long from, long count, const QColor& c) {
    if (count > 0) p.fillRect(QRect(int(from), y, int(count), 2), c);
  };
  long u = 0;
  if (chapters) {
    for (const Chapter& c : *chapters) {
      // Kept just past the band, so that every count below fits an int.
      const long b = std::lround(std::clamp(c.start * scale, -1.0, w + 1.0));
      band(u, b - 1 - u, track);
      band(u, std::min(reach - u, b - u - 1), playable);
      band(u, std::min(done - u, b - u - 1), played);
      u = b + 1;
    }
  }
  band(u, w - u, track);
  band(u, std::min(reach - u, w - u), playable);
  band(u, std::min(done - u, w - u), played);

  opt.subControls = QStyle::SC_SliderHandle;
  opt.activeSubControls = QStyle::SC_SliderHandle;
  style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, this);
}

void WSlider::mousePressEvent(QMouseEvent* e) {
  if (std::lround(e->localPos().x()) < width() * fraction)
    QSlider::mousePressEvent(e);
  else
    e->ignore();
}

void WSlider::mouseMoveEvent(QMouseEvent* e) {
  const double limit = width() * fraction;
  if (std::lround(e->localPos().x()) <= limit) return QSlider::mouseMoveEvent(e);
  const QPointF at(limit, 0);
  QMouseEvent held(e->type(), at, mapToGlobal(at.toPoint()), e->button(), e->buttons(),
                   e->modifiers());
  QSlider::mouseMoveEvent(&held);
  e->setAccepted(held.isAccepted());
}
