#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>

class QNetworkAccessManager;
class QSqlError;

// The upload queue: events for the service wait in the table "uploads" until the service has
// accepted them, and every start posts what is still there. There is no retry while the
// program runs. Everything on the GUI thread.
class Uploads : public QObject {
  Q_OBJECT

public:
  Uploads(QNetworkAccessManager* nam, QObject* parent);

  // The record of an event of kind (< 0) raised while the course lid, cid was open.
  static QByteArray Record(int kind, const QByteArray& lid, const QByteArray& cid,
                           const QByteArray& body);
  // Whether a finished post was accepted: Qt reports a redirect without a network error, and
  // the service never took a record it answered so.
  static bool Accepted(QNetworkReply::NetworkError error, int status);

  // Stores a record and, unless storeOnly (the program is ending), posts it.
  void Queue(const QByteArray& record, bool storeOnly);
  // Posts the stored row id as it was stored.
  void Post(int id, const QByteArray& record);
  // Posts every stored row at once, each in its own request.
  void Flush();
  // Stores a record that grows while its event lasts: into row id when there is one, else into
  // a new row. Returns the row's id, 0 when a new row could not be stored; a failed update keeps
  // the id, so that the event stays in one row.
  int Keep(int id, const QByteArray& record);
  // Deletes row id, unposted.
  void Drop(int id);

signals:
  // A statement on the table failed.
  void DbError(const QSqlError& err);
  // The reply to the post of row id (0: a record that could not be stored) has come.
  void Answered(int id, bool accepted);

private:
  // The new row's id, or 0 when the insert failed.
  int Store(const QByteArray& record);

  QNetworkAccessManager* nam;
};
