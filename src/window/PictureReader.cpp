/*
 * Reads pictures in two stages: the declared size is checked against the pixel bound and fitted to
 * the box, and only then are pixels decoded. Size stops after the first stage, so it costs no
 * decode.
 */
#include "window/PictureReader.h"

#include <QFile>
#include <QImageReader>

namespace {

bool Within(QSize size) {
  // Widened before multiplying, as 65536 × 65536 would overflow an int; 5000 × 5000 is exactly the
  // bound and passes.
  return size.isValid() && !size.isEmpty() &&
         qint64(size.width()) * size.height() <= PictureReader::MaxPixels;
}

QImage Decode(QImageReader& reader, QSize box) {
  const QSize size = reader.size();
  if (!Within(size)) return {};
  const QSize fitted = PictureReader::Fitted(size, box);
  if (fitted != size) reader.setScaledSize(fitted);
  QImage image = reader.read();
  // A header that lied about its size must not let a larger picture through.
  if (!Within(image.size())) return {};
  return image;
}

}  // namespace

QImage PictureReader::Read(QIODevice* device, QSize box) {
  QImageReader reader(device);
  return Decode(reader, box);
}

QImage PictureReader::Read(const QString& file, QSize box) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return Read(&f, box);
}

QSize PictureReader::Size(QIODevice* device, QSize box) {
  const QSize size = QImageReader(device).size();
  return Within(size) ? Fitted(size, box) : QSize();
}

QSize PictureReader::Fitted(QSize size, QSize box) {
  if (box.isEmpty() || (size.width() <= box.width() && size.height() <= box.height())) return size;
  // 4000 × 3000 in a 2048 box gives 2048 × 1536; 10000 × 2 would round to height 0, so each side
  // is kept at least 1.
  return size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}
