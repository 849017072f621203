#pragma once

#include <QByteArray>
#include <QSqlError>
#include <QString>

// The rows a course synchronisation reads and writes: the stored course with its enrolment,
// its new description with the stamp it came with, and the moment it was last opened. On the
// default connection, GUI thread.
namespace SyncStore {

// A stored course joined with its enrolment.
struct Row {
  QByteArray info, data, user, key;
  QString path;
  long long sync = 0;
};

// Reads course lid, cid into row; false when it is not stored or the statement failed (then
// err holds the failure).
bool Read(const QByteArray& lid, const QByteArray& cid, Row* row, QSqlError* err);
// Replaces the course's description and the stamp it came with; the statement's error, if any.
QSqlError Describe(const QByteArray& lid, const QByteArray& cid, const QByteArray& info,
                   const QByteArray& data, long long stamp);
// Marks the course as opened at msecs since the epoch (the course list's order); the
// statement's error, if any.
QSqlError Opened(const QByteArray& lid, const QByteArray& cid, qint64 msecs);

}  // namespace SyncStore
