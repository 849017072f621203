#include "MLoad.h"

#include "app/Main.h"
#include "window/WLoad.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

MLoad::MLoad(QWidget* parent) : QFrame(parent) {
  static QColor accent("#369ecc");
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* box = new QWidget;
  box->setMaximumSize(350, 210);
  box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  outer->addWidget(box);
  auto* lay = new QVBoxLayout(box);
  lay->setSpacing(15);
  lay->setContentsMargins(8, 8, 8, 8);
  ring = new WLoad(box, 80, 9, 14, &accent);
  status = new QLabel;
  status->setStyleSheet("font-size: 14px");
  status->setAlignment(Qt::AlignCenter);
  status->hide();
  help = new QPushButton(tr("Network Help"));
  help->setCursor(Qt::PointingHandCursor);
  help->hide();
  lay->addStretch();
  lay->addWidget(ring, 0, Qt::AlignCenter);
  lay->addWidget(status);
  lay->addWidget(help);
  lay->addStretch();
  connect(help, &QPushButton::clicked,
          [] { QDesktopServices::openUrl(QUrl("https://" + domain + "/player/")); });
  hide();
}

void MLoad::Hide() {
  if (hidden) return;
  hidden = true;
  ring->Show(1);
  hide();
}
