#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The service's answer to a course synchronisation, read without a window or the network. It
// carries a new description ("crs": the summary "info" and the item list "data") with its stamp
// ("sec"), or nothing new. A new description outside the bounds of Limits is refused whole, so
// that the stored one stays.
struct SyncAnswer {
  // A new description to store and show.
  bool fresh = false;
  QJsonObject info;
  QJsonArray data;
  long long stamp = 0;
  // Set when the answer is refused: the message for the error overlay.
  QString why;

  // The error code the overlay shows a refusal under.
  static constexpr int kRefused = 590;

  static SyncAnswer Parse(const QByteArray& body);
  // The refusal of an answer longer than Limits::kAnswer bytes.
  static QString Large();
  // The stamp a "sec" text carries: 8 bytes in base 64, big-endian.
  static long long Stamp(const QString& sec);
};
