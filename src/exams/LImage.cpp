#include "exams/LImage.h"

#include <QPixmap>
#include <QResizeEvent>

LImage::LImage(const QString& file) {
  const QPixmap pixmap(file);
  if (pixmap.isNull()) return;
  w = pixmap.width();
  h = pixmap.height();
  setPixmap(pixmap);
}

void LImage::resizeEvent(QResizeEvent* e) {
  if (w) setFixedHeight(int(qint64(width()) * h / w));
  QLabel::resizeEvent(e);
}
