#pragma once

#include "playback/MVideo.h"

#include <QWidget>

// The painter surface: draws the decoder's 32-bit RGB buffer, already scaled by the filter
// graph, without copying it.
class MVideoC : public QWidget, public MVideo {
  Q_OBJECT

public:
  explicit MVideoC(QWidget* parent);

  void Size(const QPoint& pos, const QSize& size) override;
  void Show(int w, int h) override;
  void Paint(AVFrame* frame) override;

protected:
  void paintEvent(QPaintEvent* e) override;

private:
  QRect target;
};
