/*
 * Builds the overlay as one centred column: ring, status line, button strip and help link, with
 * stretches above and below. Everything under the ring starts hidden, and Status decides from its
 * two arguments what appears. Hide acts only while the hidden flag is false, so code that shows
 * the overlay must clear that flag first.
 */
#include "MLoad.h"

#include "app/Edition.h"
#include "window/CentredBox.h"
#include "window/WLoad.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

MLoad::MLoad(QWidget* parent) : QFrame(parent) {
  // Static, so the address handed to the ring stays valid after the constructor returns.
  static QColor accent("#369ecc");
  QVBoxLayout* lay = CentredBox(this);
  ring = new WLoad(lay->parentWidget(), 80, 9, 14, &accent);
  status = new QLabel;
  status->setStyleSheet("font-size: 14px");
  status->setAlignment(Qt::AlignCenter);
  status->hide();
  help = new QPushButton(tr("Network Help"));
  help->setCursor(Qt::PointingHandCursor);
  help->hide();
  retry = new QPushButton(tr("Retry"));
  cancel = new QPushButton(tr("Cancel"));
  // Laid out as the error overlay's buttons: one strip under the message.
  auto* choices = new QHBoxLayout;
  auto* btns = new QWidget;
  btns->setObjectName("Btns");
  btns->setCursor(Qt::PointingHandCursor);
  auto* strip = new QHBoxLayout(btns);
  strip->setContentsMargins(0, 0, 0, 0);
  strip->setSpacing(1);
  for (QPushButton* b : {retry, cancel}) {
    b->setStyleSheet("padding: 3px 18px 5px 18px");
    // Hidden explicitly, so showing the overlay does not bring the button up with it.
    b->hide();
    strip->addWidget(b);
  }
  choices->addStretch();
  choices->addWidget(btns);
  choices->addStretch();
  lay->addStretch();
  lay->addWidget(ring, 0, Qt::AlignCenter);
  lay->addWidget(status);
  lay->addLayout(choices);
  lay->addWidget(help);
  lay->addStretch();
  connect(help, &QPushButton::clicked,
          [] { QDesktopServices::openUrl(QUrl("https://" + domain + "/player/")); });
  hide();
}

void MLoad::Status(const QString& text, bool offline) {
  status->setText(text);
  status->setVisible(!text.isEmpty());
  // The help link follows the text while Retry and Cancel follow offline, so a failure message can
  // show without the buttons.
  help->setVisible(!text.isEmpty());
  retry->setVisible(offline);
  cancel->setVisible(offline);
}

void MLoad::Hide() {
  if (hidden) return;
  hidden = true;
  ring->Show(1);
  hide();
}
