/*
 * Paints the held picture with QPainter: Size sets the target rectangle, Paint swaps the picture
 * and repaints at once, and paintEvent scales it into that rectangle or fills it black.
 */
#include "MVideoC.h"

#include <QImage>
#include <QPainter>

extern "C" {
#include <libavutil/frame.h>
}

MVideoC::MVideoC(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(false);
  lower();
  hide();
}

void MVideoC::Size(const QPoint& pos, const QSize& size) {
  move(pos);
  setFixedSize(size);
  target = QRect(QPoint(0, 0), size);
}

void MVideoC::Show(int w, int h) {
  setVisible(w > 0);
  // Width 0 only hides the widget, keeping the picture and the size.
  if (w != 0) {
    Paint(nullptr);
    video = QSize(w, h);
  }
}

void MVideoC::Paint(AVFrame* next) {
  // Only RGB pictures are read here: the planes of any other form would be read past their end.
  if (next && next->format != AV_PIX_FMT_RGB32) av_frame_free(&next);
  Replace(next);
  repaint();
}

void MVideoC::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                   QPainter::SmoothPixmapTransform);
  if (frame) {
    // Wraps the frame's pixels, so the frame must outlive the image.
    QImage image(frame->data[0], frame->width, frame->height, frame->linesize[0],
                 QImage::Format_RGB32);
    p.drawImage(target, image);
  } else {
    p.fillRect(target, Qt::black);
  }
}
