#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class WLoad;

// The loading overlay over the player: the progress ring and, while downloads keep failing,
// the downloader's status with a link to the network help; while no host can be reached, Retry
// (ask again now) and Cancel (stop the playback) beside it.
class MLoad : public QFrame {
  Q_OBJECT

public:
  explicit MLoad(QWidget* parent);

  // Stops the ring and hides the overlay, unless it is hidden already.
  void Hide();
  // The status line (empty hides it with the help link) and whether Retry and Cancel show.
  void Status(const QString& text, bool offline);

  bool hidden = true;
  WLoad* ring;
  QLabel* status;
  QPushButton* help;
  QPushButton* retry;
  QPushButton* cancel;
};
