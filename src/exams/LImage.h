#pragma once

#include <QLabel>

// A question's picture, scaled to the label's width with its shape kept.
class LImage : public QLabel {
  Q_OBJECT

public:
  // A file that cannot be read leaves the label empty.
  explicit LImage(const QString& file);

  int w = 0;
  int h = 0;

protected:
  void resizeEvent(QResizeEvent* e) override;
};
