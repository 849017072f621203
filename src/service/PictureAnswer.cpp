#include "service/PictureAnswer.h"

#include <QBuffer>
#include <QImageReader>

namespace PictureAnswer {

bool Typed(int status, const QByteArray& type) {
  // Parameters after ";" (a charset) say nothing of the kind.
  const QByteArray kind = type.split(';').first().trimmed().toLower();
  return status >= 200 && status <= 299 && kind.startsWith("image/") && kind.size() > 6;
}

bool Taken(int status, const QByteArray& type, const QByteArray& head) {
  if (!Typed(status, type) || head.isEmpty()) return false;
  QByteArray bytes = head;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  // The reader looks at the bytes alone: no name to guess from, and only the header is read.
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  return reader.canRead() && !reader.format().isEmpty();
}

}  // namespace PictureAnswer
