#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QSet>
#include <QTimer>

class QNetworkAccessManager;
class QSqlError;

// The upload queue: events for the service wait in the table "uploads" until the service has
// accepted them. Every start posts what is still there, a few rows at a time; a post that
// fails is tried again while the program runs, after a pause that grows with every failed try.
// While the service cannot be reached the table keeps at most Bound watched-range rows: old
// ones of the same media are merged, then the oldest dropped; exam results are never dropped.
// Everything on the GUI thread; every reply carries its row id.
class Uploads : public QObject {
  Q_OBJECT

public:
  // Posts of stored rows in flight at once.
  static constexpr int Batch = 4;
  // Watched-range rows kept at most.
  static constexpr int Bound = 1000;
  // The pause before the first retry and the longest one, in milliseconds.
  static constexpr int FirstPause = 30 * 1000;
  static constexpr int LongestPause = 30 * 60 * 1000;

  Uploads(QNetworkAccessManager* nam, QObject* parent);

  // The record of an event of kind (< 0) raised while the course lid, cid was open.
  static QByteArray Record(int kind, const QByteArray& lid, const QByteArray& cid,
                           const QByteArray& body);
  // Whether a finished post was accepted: Qt reports a redirect without a network error, and
  // the service never took a record it answered so.
  static bool Accepted(QNetworkReply::NetworkError error, int status);

  // Stores a record and, unless storeOnly (the program is ending), posts it at once.
  void Queue(const QByteArray& record, bool storeOnly);
  // Posts the stored row id with record, at once; a row in flight or accepted already is not
  // posted again.
  void Post(int id, const QByteArray& record);
  // Posts every stored row that is neither in flight nor kept open, oldest first, Batch at a
  // time: the next one as an answer comes. A failed post ends the round until the retry.
  void Flush();
  // Stores a record that grows while its event lasts: into row id when there is one, else into
  // a new row. Returns the row's id, 0 when the record could not be stored (reported as DbError).
  // The row stays open (never posted by a flush, merged or dropped) until Post() or Drop()
  // takes it.
  int Keep(int id, const QByteArray& record);
  // Deletes row id, unposted; it is no longer open (also a row that a rolled back transaction
  // took back).
  void Drop(int id);
  // Row id is open again: the transaction that dropped it was rolled back.
  void Reopen(int id) { open.insert(id); }

  // The pauses of the retry (tests shorten them).
  void Pauses(int first, int longest);
  // The pause that the next failed round waits before its retry.
  int Pause() const { return pause; }

signals:
  // A statement on the table failed.
  void DbError(const QSqlError& err);
  // The reply to the post of row id (0: a record that could not be stored) has come.
  void Answered(int id, bool accepted);

private:
  // The new row's id, or 0 when the insert failed.
  int Store(const QByteArray& record);
  void Send(int id, const QByteArray& record);
  // Posts waiting rows while fewer than Batch are in flight.
  void Next();
  // A post failed: the round ends, and a retry comes after the pause, which grows.
  void Failed();
  // Brings the watched-range rows back to Bound when there are more.
  void Trim();
  // Deletes the rows the service has accepted; one whose delete fails is kept in sent, never
  // posted again in this run, and deleted at the next flush.
  void Forget();

  QNetworkAccessManager* nam;
  QList<int> waiting;  // rows of the current round not yet posted
  QSet<int> flight;    // rows whose post has not been answered
  QSet<int> open;      // rows an event still grows (Keep)
  QSet<int> sent;      // rows accepted whose delete has not yet succeeded
  QTimer retry;
  int first = FirstPause;
  int longest = LongestPause;
  int pause = FirstPause;
};
