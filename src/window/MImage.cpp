#include "MImage.h"

#include "library/CourseFolder.h"
#include "window/PictureReader.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>

MImage::MImage(QWidget* parent) : QFrame(parent) {}

void MImage::Show(const QString& name) {
  // A folder not yet set (or not a course's own) is the working folder: nothing to show there.
  if (!CourseFolder::PlainName(name) || !QDir::isAbsolutePath(folder.path())) {
    hide();
    return;
  }
  // The view never draws the picture larger than the screen it is on, and the blurred backdrop
  // is enlarged anyway: each is decoded at the size it is seen.
  const QImage loaded = PictureReader::Read(folder.absoluteFilePath(name), QSize(Box, Box));
  if (loaded.isNull()) {
    picture = backdrop = QPixmap();
    hide();
    return;
  }
  picture = QPixmap::fromImage(loaded);
  const QPixmap small = picture.width() > Backdrop || picture.height() > Backdrop
                            ? picture.scaled(Backdrop, Backdrop, Qt::KeepAspectRatio)
                            : picture;

  QGraphicsScene scene;
  auto* item = new QGraphicsPixmapItem(small);
  auto* blur = new QGraphicsBlurEffect;
  // The blur's reach keeps its share of the picture whatever size the copy was decoded at.
  blur->setBlurRadius(60.0 * small.width() / qMax(1, picture.width()));
  blur->setBlurHints(QGraphicsBlurEffect::PerformanceHint);
  item->setGraphicsEffect(blur);
  scene.addItem(item);
  backdrop = QPixmap(small.size());
  backdrop.fill(Qt::transparent);
  QPainter painter(&backdrop);
  // Only the picture's own area: the blur reaches beyond it.
  const QRectF area(QPointF(0, 0), QSizeF(small.size()));
  scene.render(&painter, area, area);
  painter.end();

  show();
  update();
}

void MImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const int w = width(), h = height();
  const int s = qMax(w, h), k = s / 60, l = qMin(w, h), m = l / 3;
  p.setOpacity(0.8);
  p.drawPixmap(QRect((w - s) / 2 - k, (h - s) / 2, s + k, s + 2 * k), backdrop);
  p.setOpacity(1);
  p.drawPixmap(QRect((w - l + m) / 2, (h - l + m) / 2, l - m, l - m), picture);
}
