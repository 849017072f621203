/*
 * Builds the head bar, with the application's button at one end and the window buttons at the
 * other, and derives the home address that the application button opens.
 */
#include "WHead.h"

#include "app/Edition.h"
#include "window/BButton.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPushButton>
#include <QUrl>

WHead::WHead(QWidget* parent) : QFrame(parent) {
  // The style is bound to this name so that the gradient does not spread to the child widgets.
  setObjectName("HEAD");
  setStyleSheet(
      "#HEAD {background: QLinearGradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgba(0, 0, 0, 0.8), "
      "stop: 1 rgba(0, 0, 0, 0));}");
  setFixedHeight(70);
  auto* lay = new QHBoxLayout(this);
  lay->setSpacing(0);
  lay->setContentsMargins(18, 15, 15, 23);

  app = new QPushButton(QCoreApplication::applicationName());
  app->setFlat(true);
  app->setIcon(QIcon(":/skin/icon"));
  app->setIconSize(QSize(32, 32));
  // Reached by Tab but not focused by a click, so a click leaves the keyboard where it was.
  app->setFocusPolicy(Qt::TabFocus);
  app->setCursor(Qt::PointingHandCursor);
  app->setStyleSheet("color: #FFF; font-weight: bold; font-size: 16px; margin-right:5px;");
  connect(app, &QPushButton::clicked, [] { QDesktopServices::openUrl(QUrl(Home(domain))); });
  lay->addWidget(app);
  lay->addStretch();

  pin = new BButton("pin", tr("Always on Top"), 16, 26);
  norm = new BButton("norm", tr("Normalize"), 16, 26);
  full = new BButton("full", tr("Full Screen"), 16, 26);
  min = new BButton("min", tr("Minimize"), 16, 26);
  max = new BButton("max", tr("Maximize"), 16, 26);
  exit = new BButton("close", tr("Exit"), 16, 26);
  for (BButton* b : {pin, min, max, norm, full, exit}) lay->addWidget(b);
  pin->setIcon(iPin);
  // Sits beside max in the row; while hidden it takes no space.
  norm->hide();
}

QString WHead::Home(const QString& site) {
  // The last three characters are cut before the dots are counted. What remains loses only its
  // first label: "app.example.com" becomes "example.com", and "a.b.example.com" becomes
  // "b.example.com".
  QString host = site.left(site.size() - 3);
  // The site is a sub-domain of the product's home ("app.example.com"); a host with a single
  // dot is the home itself and keeps its name.
  if (host.count('.') > 1) host = host.mid(host.indexOf('.') + 1);
  return "https://" + host;
}
