/*
 * Stacks the logo above the version text on a black page, centred both ways.
 */
#include "WLogo.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

WLogo::WLogo(QWidget* parent) : QWidget(parent) {
  setStyleSheet("background: #000");
  layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* logo = new QLabel;
  logo->setPixmap(QIcon(":/skin/logo").pixmap(150, 150));
  // Without the meta-object macro, tr() would look in the base class's context, so the context is
  // named here.
  auto* version = new QLabel(QCoreApplication::translate("WLogo", "Version ") +
                             QCoreApplication::applicationVersion());
  version->setStyleSheet("font-size: 15px");
  // This stretch and the one at the end share the spare height equally.
  layout->addStretch();
  layout->addWidget(logo, 0, Qt::AlignCenter);
  layout->addSpacing(10);
  layout->addWidget(version, 0, Qt::AlignCenter);
  layout->addStretch();
}
