#include "service/VersionAnswer.h"

#include <QList>

namespace VersionAnswer {

int Code(const QByteArray& body, int running) {
  // A line end or spaces around the answer are no reason to miss it.
  const QList<QByteArray> parts = body.trimmed().split('-');
  if (parts.size() != 2) return 0;
  // Text that is not a number counts as 0.
  const int minimum = parts[0].toInt();
  const int latest = parts[1].toInt();
  if (latest <= running) return 0;
  return minimum > running ? 550 : 1;
}

}  // namespace VersionAnswer
