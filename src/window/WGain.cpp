#include "WGain.h"

#include "window/BButton.h"
#include "window/Fold.h"
#include "window/SVGIconEngine.h"
#include "window/WSlider.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>

#include <utility>

WGain::WGain() {
  setFixedSize(42, 42);
  QFile f(":/img/volume.svg");
  if (f.open(QIODevice::ReadOnly)) svg = f.readAll();
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  mute = new BButton("volume", tr("Mute/Unmute"), 24, 42, 42, 14);
  slider = new WSlider(0, 100, 50);
  slider->setFixedHeight(28);
  slider->hide();
  lay->addWidget(mute);
  lay->addWidget(slider, 0, Qt::AlignTop);
  connect(mute, &QPushButton::clicked, this, &WGain::Toggle);
  connect(slider, &QSlider::valueChanged, this, &WGain::Change);
  slider->setAccessibleName(tr("Volume"));
  slider->say = [](double percent) { return QString::number(percent) + '%'; };
  // Open while the keyboard is in the foot bar, so that Tab reaches the slider.
  connect(qApp, &QApplication::focusChanged, this, [this] { Open(Keyboard() || underMouse()); });
}

void WGain::Toggle() { slider->setValue(slider->value() <= 0 ? 50 : 0); }

void WGain::Change(int value) {
  // The inner wave fades in over 0..50 and the outer over 50..100; the renderer clamps the
  // opacities outside 0..1. Both places are found in the source before either is replaced, so
  // a new value can never be taken for the other wave's marker.
  static const QByteArray inner = "opacity: 1;", outer = "opacity: 0;";
  const int i = svg.indexOf(inner), o = svg.indexOf(outer);
  QByteArray out = svg;
  if (i >= 0 && o >= 0) {
    struct Part { int at; const QByteArray* marker; double opacity; };
    Part first{i, &inner, value * 0.02}, second{o, &outer, (value - 50) * 0.02};
    if (o < i) std::swap(first, second);
    out = svg.left(first.at) + "opacity: " + QByteArray::number(first.opacity) + ";" +
          svg.mid(first.at + first.marker->size(), second.at - first.at - first.marker->size()) +
          "opacity: " + QByteArray::number(second.opacity) + ";" +
          svg.mid(second.at + second.marker->size());
  }
  mute->setIcon(QIcon(new SVGIconEngine(out)));
}

void WGain::Open(bool on) {
  Fold::Open(this, slider, 42, on);
}

bool WGain::Keyboard() const {
  return Fold::Keyboard(this);
}

void WGain::enterEvent(QEvent*) {
  Open(true);
}

void WGain::leaveEvent(QEvent*) {
  Open(Keyboard());
}
