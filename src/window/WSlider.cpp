#include "WSlider.h"

#include "window/SClickable.h"
#include "window/Tip.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// A slider as assistive technology reads it: its value and range in the slider's own unit, and
// the value's text.
class ASlider : public QAccessibleWidget, public QAccessibleValueInterface {
public:
  explicit ASlider(WSlider* s) : QAccessibleWidget(s, QAccessible::Slider) {}

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Slider()->Spoken();
    return QAccessibleWidget::text(t);
  }
  QVariant currentValue() const override { return Slider()->Told(); }
  void setCurrentValue(const QVariant& v) override {
    WSlider* s = Slider();
    s->setValue(int(std::lround((v.toDouble() - s->base) / s->unit)));
  }
  QVariant maximumValue() const override {
    return Slider()->maximum() * Slider()->unit + Slider()->base;
  }
  QVariant minimumValue() const override {
    return Slider()->minimum() * Slider()->unit + Slider()->base;
  }
  QVariant minimumStepSize() const override { return Slider()->singleStep() * Slider()->unit; }

private:
  WSlider* Slider() const { return static_cast<WSlider*>(widget()); }
};

QAccessibleInterface* Accessible(const QString& name, QObject* o) {
  if (name != QLatin1String("WSlider")) return nullptr;
  auto* s = qobject_cast<WSlider*>(o);
  return s ? new ASlider(s) : nullptr;
}

}  // namespace

WSlider::WSlider(int minimum, int maximum, int value) {
  static const bool told = (QAccessible::installFactory(Accessible), true);
  Q_UNUSED(told)
  setOrientation(Qt::Horizontal);
  // Reached with Tab, not taken by a click: a click must leave the keys with the player.
  setFocusPolicy(Qt::TabFocus);
  setRange(minimum, maximum);
  setValue(value);
  // Wraps the application style; a child of the slider so it goes with it.
  auto* clickable = new SClickable;
  clickable->setParent(this);
  setStyle(clickable);
}

QString WSlider::Spoken() const {
  return say ? say(Told()) : QString::number(Told());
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
  if (knob || hasFocus()) {
    // Where the keys are (or the handle, for a knob): a dot at the handle's place, painted here
    // because the style sheet's handle rules change the handle's size, and with it what a
    // press at a column seeks to. The white ring is the focus's.
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    const double r = 4.5;
    const double x =
        std::clamp(handle.x() + handle.width() / 2.0, r + 1, std::max(r + 1, w - r - 1));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(hasFocus() ? QPen(QColor(Qt::white), 1.5) : QPen(Qt::NoPen));
    p.setBrush(played);
    p.drawEllipse(QPointF(x, y + 1), r, r);
    p.restore();
  }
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
