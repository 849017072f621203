#pragma once

#include <QLabel>

// A question's picture, scaled to the label's width with its shape kept.
class LImage : public QLabel {
  Q_OBJECT

public:
  // The largest side a question's picture is decoded at: wider than the exam's column.
  static constexpr int Box = 1600;

  // A file that cannot be read, or a picture above the reader's bound, leaves the label empty.
  explicit LImage(const QString& file);

  int w = 0;
  int h = 0;

protected:
  void resizeEvent(QResizeEvent* e) override;
};
