#pragma once

#include <QFrame>
#include <QIcon>

class BButton;
class QPushButton;

// The head bar over the player: the application's name (a link to the product's site) and the
// window buttons of the frameless main window.
class WHead : public QFrame {
  Q_OBJECT

public:
  explicit WHead(QWidget* parent);

  // The product's home page for the site value: "https://" and the host without its first
  // label (the player's own sub-domain), without the language path.
  static QString Home(const QString& site);

  QPushButton* app;
  BButton* pin;
  BButton* norm;
  BButton* full;
  BButton* min;
  BButton* max;
  BButton* exit;
  QIcon iPin{":/img/pin.svg"};
  QIcon iPinOn{":/img/pin_on.svg"};
};
