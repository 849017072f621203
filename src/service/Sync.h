#pragma once

#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSqlError>
#include <QString>

#include <functional>

class PictureQueue;
class QNetworkAccessManager;

// What a course synchronisation opens.
struct SyncCourse {
  QByteArray lid, cid;
  QString name;
  // The download base path (BasePath).
  QString base;
  // The course's folder; its pictures are in "data/".
  QDir folder;
  // The summary ("info"), the item list and the enrolment's progress record.
  QJsonObject info;
  QJsonArray data;
  QJsonObject user;
  // No answer came: the stored description is shown.
  bool offline = false;
};

// A course synchronisation: opening a course refreshes its description from the service. Open
// reads the stored course, posts its stamp, judges the answer (SyncAnswer), stores a new
// description, and reports the course to show (Opened) or why it does not open (Failed); then
// it has the course's pictures fetched, the cover first (Cover when it is there). Each opening
// counts: a late step of an earlier one acts only while it is the latest. No widgets; GUI
// thread, where the replies and the pictures arrive.
class Sync : public QObject {
  Q_OBJECT

public:
  Sync(QNetworkAccessManager* nam, PictureQueue* pictures, QObject* parent);
  // Opens course lid, cid; what an earlier opening still waited for is dropped.
  void Open(const QByteArray& lid, const QByteArray& cid);
  // Has the named picture put in "data/" of the last opened course's folder unless it is
  // there, then runs then (at once when the name or the folder cannot hold it).
  void Image(const QString& name, const std::function<void()>& then);
  // Image for every item of an item list that names one, children first.
  void Images(const QJsonArray& items);

  // 8-byte big-endian form of a number, as the service reads it.
  static QByteArray Num2Buf(long long value);
  // The download base path of a course: "." + content domain + "/lid/md5(key)/cid/".
  static QString BasePath(const QByteArray& lid, const QByteArray& key, const QByteArray& cid);

signals:
  // An opening has begun, before anything is read: the earlier ones' late steps are void.
  void Began(const QByteArray& lid, const QByteArray& cid);
  void Opened(const SyncCourse& course);
  // The course does not open: code > 0 an error for the overlay (a status, or
  // SyncAnswer::kRefused with text), -1 nothing to show (not stored, or a failed read).
  void Failed(int code, int sub, const QString& text);
  // The cover the latest opening named is in its folder (or cannot be had).
  void Cover(const QString& name);
  // Reading the stored course failed.
  void DbError(const QSqlError& err);

private:
  QNetworkAccessManager* nam;
  PictureQueue* pictures;
  // Counts openings: a late step acts only while its opening is the latest.
  int opening = 0;
  // The folder of the latest opening that was answered.
  QDir folder;
};
