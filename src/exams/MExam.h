#pragma once

#include <QDir>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QSqlError>

#include <functional>

class BLoad;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class WExam;
class WQuestion;

// The exam view of the player area: an exam's head, then Start; the questions with End and the
// clock while an attempt runs; the result, and after a failure the countdown to the retake.
// Online exams ask the service before an attempt, and the service may impose a wait of its
// own. Laid out right to left; its own lines speak the interface's language, and each line,
// question and option reads in the direction of its own words. Everything on the GUI thread:
// both timers tick in whole seconds there and the check's reply arrives there.
class MExam : public QScrollArea {
  Q_OBJECT

public:
  explicit MExam(QWidget* parent);

  // Shows exam: the same exam again only loses its selections; another one is built anew.
  void Show(WExam* exam);
  // The Start button: the check with the service first for an online exam not yet passed.
  void Start();
  // Begins an attempt.
  void Begin();
  // The End button, or the time is up: scores, shows the result, stores and reports it.
  void End();
  // A tick of the exam clock: the time-up on the tick that reaches 0.
  void Tick();
  // A tick of the retake countdown; its last one brings Start back.
  void Count();
  // Runs the retake countdown from seconds (at least 1).
  void Wait(qint64 seconds);

  // Set by the window: the network access, the open course's enrolment and picture folder.
  QNetworkAccessManager* nam = nullptr;
  QByteArray lid;
  QDir folder;
  // Seconds since the epoch; tests set it.
  std::function<qint64()> now;

  // What is built: the exam (gone with its row) and its widgets.
  QPointer<WExam> exam;
  QList<WQuestion*> questions;
  QLabel* clock;
  QWidget* content = nullptr;
  QWidget* head = nullptr;
  QLabel* feature = nullptr;
  QWidget* box = nullptr;
  BLoad* end = nullptr;
  BLoad* start = nullptr;
  QLabel* failure = nullptr;
  QLabel* timeUp = nullptr;
  QLabel* result = nullptr;
  QLabel* retake = nullptr;
  QTimer* clockTimer = nullptr;
  QTimer* retakeTimer = nullptr;
  // Seconds left on the clock and on the countdown: a time from the service may be any int of
  // minutes, whose seconds an int cannot hold.
  qint64 counter = 0;
  qint64 left = 0;
  // The check in flight for the exam built; its reply counts only while it is this one.
  QPointer<QNetworkReply> pending;

signals:
  // A result for the service (the body of an exam result event).
  void Report(const QByteArray& body);
  // An attempt has ended.
  void Ended();
  // A statement that stores the attempt's outcome ran; err holds its failure, if any.
  void DbError(const QSqlError& err);

protected:
  void resizeEvent(QResizeEvent* e) override;

private:
  void Build(WExam* exam);
  // The check's answer, when it is still the one awaited; refused when it was past its bound.
  void Checked(QNetworkReply* reply, bool refused);
  // Drops the check in flight: its answer belongs to a view that is gone.
  void Cancel();
  // Clears every question's selection.
  void Clear();
};
