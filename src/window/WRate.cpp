#include "WRate.h"

#include "window/Fold.h"
#include "window/WSlider.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>

WRate::WRate() {
  setFixedSize(36, 40);
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 14);
  slider = new WSlider(0, 35, 5);
  slider->hide();
  label = new QLabel("1.0x");
  // Centred vertically as well: the interface font's tall line box would otherwise sit the
  // digits on the badge's lower edge.
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setFixedSize(36, 16);
  label->setStyleSheet(
      "background: #DDD; color: #111; border-radius: 3px; font-size: 12px; padding: 2px 3px; "
      "font-weight: bold");
  slider->setAccessibleName(tr("Speed"));
  slider->unit = 0.1;
  slider->base = 0.5;
  slider->say = [](double speed) { return Text(speed); };
  // Open while the keyboard is in the foot bar, so that Tab reaches the slider.
  connect(qApp, &QApplication::focusChanged, this, [this] { Open(Keyboard() || underMouse()); });
  lay->addWidget(slider);
  lay->addWidget(label);
}

void WRate::Open(bool on) {
  Fold::Open(this, slider, 36, on);
}

bool WRate::Keyboard() const {
  return Fold::Keyboard(this);
}

void WRate::enterEvent(QEvent*) {
  Open(true);
}

void WRate::leaveEvent(QEvent*) {
  Open(Keyboard());
}

QString WRate::Text(double speed) {
  return QString::asprintf("%01.1fx", speed);
}
