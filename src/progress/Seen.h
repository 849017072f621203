#pragma once

#include "progress/Watched.h"

#include <QByteArray>
#include <QJsonArray>
#include <QObject>
#include <QSqlError>
#include <QVector>

// The watched ranges of every media, kept merged in the database (key 1 of "metas", in
// Watched's stored form; key 0 is the resume position), and the figures the library reads
// from them. Rows read what they show from here when they are made, and learn of a change
// from Changed. They outlive a restart and a re-synchronisation of the course; deleting a
// course's files keeps them, deleting the course itself forgets them. GUI thread, default
// connection.
class Seen : public QObject {
  Q_OBJECT

public:
  explicit Seen(QObject* parent = nullptr);

  // The key of "metas" under which a media's ranges are kept.
  static constexpr int Key = 1;

  // The stored ranges of media id; none when nothing or something unreadable is stored (the
  // next save of that media writes it whole again).
  static Watched::Ranges Load(const QByteArray& id);
  // Merges a playback's ranges into what is stored for media id, within the caller's
  // transaction when there is one; false when the statement failed (its error in err). Merging
  // is idempotent, so the ranges so far of a playback may be kept again and again.
  static bool Keep(const QByteArray& id, const Watched::Ranges& ranges, QSqlError* err = nullptr);
  // The media of an item list (shown videos and audios) with their durations, in course order.
  static QVector<Watched::Media> Media(const QJsonArray& items);
  // Each media's stored ranges beside its duration.
  static QVector<QPair<Watched::Ranges, int>> Stored(const QVector<Watched::Media>& media);
  // The share of a stored course watched, from its stored item list; -1 when that lists no
  // media with a duration (also a course never synchronised).
  static double Course(const QByteArray& lid, const QByteArray& cid);
  // Forgets the ranges of the course's media, except those another stored course lists too.
  // Call before its row of "courses" goes: the media are read from it. Returns the first
  // statement's failure, if any: the caller's transaction is then given up.
  static QSqlError Forget(const QByteArray& lid, const QByteArray& cid);

  // A playback of media mid in course lid, cid has stopped, or reached the media's end, and its
  // ranges are stored.
  void Stopped(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid);

signals:
  void Changed(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid);
};
