/*
 * Estimates a transfer's speed from the oldest and newest samples kept, and the time left from
 * that speed. Begin sets the first sample and Add appends while dropping old ones; Size and Time
 * only format figures.
 */
#include "Rate.h"

namespace {

// Samples older than this behind the newest one are dropped: the speed follows the link.
constexpr qint64 kSpan = 5000;
// Below this the figure says more about the report timing than about the link.
constexpr qint64 kShortest = 500;

}  // namespace

void Rate::Begin(qint64 msecs, qint64 bytes) {
  samples = {{msecs, bytes}};
}

void Rate::Add(qint64 msecs, qint64 bytes) {
  // Fewer bytes than before means the file was emptied and begun again, and a difference across
  // that point would be negative.
  if (!samples.isEmpty() && bytes < samples.last().second) samples.clear();
  samples.append({msecs, bytes});
  while (samples.size() > 2 && msecs - samples[1].first >= kSpan) samples.removeFirst();
}

qint64 Rate::Speed() const {
  if (samples.size() < 2) return 0;
  const qint64 ms = samples.last().first - samples.first().first;
  // This also keeps the division below from ever seeing 0.
  if (ms < kShortest) return 0;
  return (samples.last().second - samples.first().second) * 1000 / ms;
}

qint64 Rate::Left(qint64 total) const {
  const qint64 speed = Speed();
  if (speed <= 0 || samples.isEmpty()) return -1;
  const qint64 rest = total - samples.last().second;
  // Rounded up: 1001 bytes at 500 per second take 3 seconds, not 2.
  return rest <= 0 ? 0 : (rest + speed - 1) / speed;
}

QString Rate::Size(qint64 bytes) {
  constexpr double kK = 1024.0;
  // Rounded up, so a single byte already reads as 1 KB.
  if (bytes < 1024 * 1024) return QString::number((bytes + 1023) / 1024) + " KB";
  if (bytes < qint64(1024) * 1024 * 1024)
    return QString::number(bytes / (kK * kK), 'f', bytes < 100 * 1024 * 1024 ? 1 : 0) + " MB";
  return QString::number(bytes / (kK * kK * kK), 'f', 2) + " GB";
}

QString Rate::Time(qint64 seconds) {
  const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
  const QString ss = QString("%1").arg(s, 2, 10, QChar('0'));
  if (h == 0) return QString("%1:%2").arg(m).arg(ss);
  return QString("%1:%2:%3").arg(h).arg(m, 2, 10, QChar('0')).arg(ss);
}
