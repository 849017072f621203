/*
 * Reads the picture once, bounded to Box, and at each resize derives the label's height from its
 * width.
 */
#include "exams/LImage.h"

#include "window/PictureReader.h"

#include <QPixmap>
#include <QResizeEvent>

LImage::LImage(const QString& file) {
  const QImage image = PictureReader::Read(file, QSize(Box, Box));
  if (image.isNull()) return;
  w = image.width();
  h = image.height();
  setPixmap(QPixmap::fromImage(image));
}

void LImage::resizeEvent(QResizeEvent* e) {
  // A 1600 by 900 picture at width 800 gets height 450; w stays 0 without a picture, which also
  // avoids dividing by zero.
  if (w) setFixedHeight(int(qint64(width()) * h / w));
  QLabel::resizeEvent(e);
}
