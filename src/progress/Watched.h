#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QVector>

// What the user has watched of a media, kept per media across playbacks: its watched ranges
// merged into the fewest ranges that cover them, and the figures the library shows from them.
// Ranges are [start, end) in the 5-second units of the watched-ranges upload, so a range comes
// from a playback exactly as it was sent. Pure logic: no widgets, no database.
namespace Watched {

using Ranges = QList<QPair<qint16, qint16>>;

// A media of a course as the figures need it: its identifier and its duration in seconds.
struct Media {
  QByteArray id;
  int seconds = 0;
};

// Media watched to the mark, of those counted.
struct Count {
  int done = 0;
  int total = 0;
};

// A media counts as watched from this share on.
constexpr int DonePercent = 90;

// A second in 5-second units, to the nearest: the rounding of the upload's ranges.
qint16 Unit(int second);
// The ranges sorted, with empty and reversed ones dropped and those that overlap, touch or
// nest made one.
Ranges Merge(const Ranges& ranges);
// Both lists' ranges merged into one list.
Ranges Merge(const Ranges& a, const Ranges& b);
// The units of a media of that many seconds that the ranges cover; what lies past its end or
// before 0 does not count.
int Covered(const Ranges& ranges, int seconds);
// The media's units: its duration in the same rounding as the ranges' ends, so that a media
// watched to its last second is covered whole. 0 for a media too short to hold a range.
int Units(int seconds);
// The covered share of a media, 0 to 1; 0 for a media without units.
double Share(const Ranges& ranges, int seconds);
// Whether a media is watched to DonePercent or more (decided in whole units, not in floating
// point, so that exactly 90 % is done).
bool Done(const Ranges& ranges, int seconds);
// The covered share of several media together: each weighs by its duration.
double Share(const QVector<QPair<Ranges, int>>& media);
// How many of several media are done, of those that have units at all.
Count Tally(const QVector<QPair<Ranges, int>>& media);

// The stored form of merged ranges: the byte 1 (the form's version), then for each range its
// start and end as big-endian 16-bit numbers, in ascending order. An empty list is the
// version byte alone.
QByteArray Encode(const Ranges& ranges);
// Reads the stored form into out; false, leaving out empty, for anything Encode does not
// write: another version, a length that is not 1 + 4n, a negative start, a range that is empty
// or reversed, or ranges out of order, overlapping or touching.
bool Decode(const QByteArray& buf, Ranges* out);

}  // namespace Watched
