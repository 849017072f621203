#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class WLoad;

// The loading overlay over the player: the progress ring and, while downloads keep failing,
// the downloader's status with a link to the network help.
class MLoad : public QFrame {
  Q_OBJECT

public:
  explicit MLoad(QWidget* parent);

  // Stops the ring and hides the overlay, unless it is hidden already.
  void Hide();

  bool hidden = true;
  WLoad* ring;
  QLabel* status;
  QPushButton* help;
};
