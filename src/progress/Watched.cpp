/*
 * Turns watched ranges into covered units, shares and counts, and to and from stored bytes. Merge
 * is the base: Covered and Encode pass their input through it, so unsorted or overlapping ranges
 * never count a unit twice. Share, Done and Tally build on Covered and Units.
 */
#include "progress/Watched.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace Watched {

namespace {

constexpr char kVersion = 1;

}  // namespace

qint16 Unit(int second) {
  return qint16(std::lround(second * 0.2));
}

Ranges Merge(const Ranges& ranges) {
  Ranges sorted;
  for (const auto& r : ranges)
    if (r.second > r.first) sorted.append(r);
  std::sort(sorted.begin(), sorted.end());
  Ranges out;
  for (const auto& r : sorted) {
    // Sorted by start, a range can only join the last one kept. [0, 3) and [3, 5) touch and give
    // [0, 5); the max keeps [0, 10) whole when [2, 4) lies inside it.
    if (!out.isEmpty() && r.first <= out.last().second)
      out.last().second = std::max(out.last().second, r.second);
    else
      out.append(r);
  }
  return out;
}

Ranges Merge(const Ranges& a, const Ranges& b) {
  return Merge(a + b);
}

int Units(int seconds) {
  // 2 seconds round to 0 units (from 0.4), 3 seconds to 1 (from 0.6).
  return seconds > 0 ? Unit(seconds) : 0;
}

int Covered(const Ranges& ranges, int seconds) {
  const int units = Units(seconds);
  int covered = 0;
  for (const auto& r : Merge(ranges)) {
    const int from = std::max<int>(r.first, 0);
    const int to = std::min<int>(r.second, units);
    if (to > from) covered += to - from;
  }
  return covered;
}

double Share(const Ranges& ranges, int seconds) {
  const int units = Units(seconds);
  return units ? double(Covered(ranges, seconds)) / units : 0;
}

bool Done(const Ranges& ranges, int seconds) {
  const int units = Units(seconds);
  // 100 seconds are 20 units: 18 covered give 1800 >= 1800, which is done; 17 give 1700, which is
  // not.
  return units && Covered(ranges, seconds) * 100 >= units * DonePercent;
}

double Share(const QVector<QPair<Ranges, int>>& media) {
  long long covered = 0, units = 0;
  for (const auto& m : media) {
    // Summed before dividing: 10 of 10 units and 0 of 30 give 0.25, not the 0.5 of averaged
    // shares.
    covered += Covered(m.first, m.second);
    units += Units(m.second);
  }
  return units ? double(covered) / double(units) : 0;
}

Count Tally(const QVector<QPair<Ranges, int>>& media) {
  Count c;
  for (const auto& m : media) {
    if (!Units(m.second)) continue;
    ++c.total;
    if (Done(m.first, m.second)) ++c.done;
  }
  return c;
}

QByteArray Encode(const Ranges& ranges) {
  const Ranges merged = Merge(ranges);
  QByteArray buf(1 + 4 * merged.size(), Qt::Uninitialized);
  buf[0] = kVersion;
  uchar* p = reinterpret_cast<uchar*>(buf.data()) + 1;
  for (const auto& r : merged) {
    qToBigEndian<qint16>(r.first, p);
    qToBigEndian<qint16>(r.second, p + 2);
    p += 4;
  }
  return buf;
}

bool Decode(const QByteArray& buf, Ranges* out) {
  out->clear();
  if (buf.size() < 1 || buf[0] != kVersion || (buf.size() - 1) % 4) return false;
  const uchar* p = reinterpret_cast<const uchar*>(buf.constData()) + 1;
  Ranges ranges;
  for (int i = 1; i < buf.size(); i += 4, p += 4) {
    const qint16 start = qFromBigEndian<qint16>(p);
    const qint16 end = qFromBigEndian<qint16>(p + 2);
    // Only the merged form is ever written: anything else is not ours.
    if (start < 0 || end <= start) return false;
    // Equal ends are refused too, since Merge would have joined such ranges.
    if (!ranges.isEmpty() && start <= ranges.last().second) return false;
    ranges.append({start, end});
  }
  *out = ranges;
  return true;
}

}  // namespace Watched
