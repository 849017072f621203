#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The speed of one transfer and the time it still needs, from (time, bytes present) samples of
// its progress reports. Pure logic: times come from the caller's clock.
class Rate {
public:
  // A new transfer with `bytes` already present at `msecs`.
  void Begin(qint64 msecs, qint64 bytes);
  void Add(qint64 msecs, qint64 bytes);
  // Bytes per second over the last few seconds; 0 while unknown.
  qint64 Speed() const;
  // Seconds until `total` bytes are present at the current speed; -1 while unknown.
  qint64 Left(qint64 total) const;

  // "850 KB", "12.3 MB", "1.41 GB".
  static QString Size(qint64 bytes);
  // "0:35", "12:05", "1:02:03".
  static QString Time(qint64 seconds);

private:
  QList<QPair<qint64, qint64>> samples;
};
