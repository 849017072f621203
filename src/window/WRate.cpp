#include "WRate.h"

#include "window/WSlider.h"

#include <QCoreApplication>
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
  lay->addWidget(slider);
  lay->addWidget(label);
}

void WRate::enterEvent(QEvent*) {
  setFixedWidth(170);
  slider->show();
}

void WRate::leaveEvent(QEvent*) {
  slider->hide();
  setFixedWidth(36);
  QCoreApplication::processEvents();
}
