#pragma once

#include <QDir>
#include <QFrame>
#include <QPixmap>

// The image view of the player area: a picture in a centred square over a blurred, enlarged
// copy of itself. It shows an audio's cover while it plays and the course's cover otherwise.
class MImage : public QFrame {
  Q_OBJECT

public:
  explicit MImage(QWidget* parent);

  // Shows the picture name of the picture folder. Names come from the network: anything but a
  // plain file name there, or a file that is no picture, hides the view instead, and only a
  // plain name reaches the file system.
  void Show(const QString& name);

  // The largest side the picture is decoded at, and that of the copy the backdrop is blurred
  // from.
  static constexpr int Box = 2048;
  static constexpr int Backdrop = 512;

  // The open course's "data" folder.
  QDir folder;
  QPixmap picture;
  // The picture blurred, at most Backdrop pixels on its longer side.
  QPixmap backdrop;

protected:
  void paintEvent(QPaintEvent* e) override;
};
