#pragma once

#include <QFrame>

class QImage;
class QLabel;

// The seek bar's preview, floating over the player like a tool tip: a small picture of the
// media at the hovered second, the time under it and the chapter's title. Without a picture
// (audio, or a second not downloaded yet) it shows the texts alone.
class WPreview : public QFrame {
  Q_OBJECT

public:
  explicit WPreview(QWidget* parent);

  // The texts; an empty title is not shown.
  void Texts(const QString& time, const QString& title);
  // The picture; a null one hides it.
  void Picture(const QImage& picture);
  // Shown with its bottom centre at point (the parent's coordinates), kept inside the parent.
  void Place(const QPoint& point);

  QLabel* picture;
  QLabel* time;
  QLabel* title;
};
