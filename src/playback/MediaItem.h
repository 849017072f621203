#pragma once

#include <QByteArray>
#include <QString>

// The file side of a media content: its identifier and, for the normal (0) and the
// low-complexity (1) variant, the declared size and the mask of download hosts holding it.
struct MediaItem {
  QByteArray id;
  qint64 size[2] = {0, 0};
  int cdn[2] = {0, 0};

  // The low-complexity variant is played when it is wanted and the content offers one.
  bool Low(bool vlow) const { return vlow && size[1] != 0; }
  // Cache file name without extension: the identifier in lower-case hex, "L" for the low one.
  QString Name(bool low) const {
    return QString::fromLatin1(id.toHex()) + (low ? QStringLiteral("L") : QString());
  }
  static QString File(const QString& name) { return name + QStringLiteral(".kivo"); }
};
