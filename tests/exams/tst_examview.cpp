// The exam view and flow in the real window: scoring and what is stored and reported, the
// clock, the retake wait, the check with the service stand-in, the lock on the contents after
// a prerequisite, and the placement of options. The clock of the view is set by the test; the
// timers' ticks are called, never waited for.
#include "support/Received.h"
#include "support/Stand.h"
#include "support/TestEnv.h"

#include "app/WDialog.h"
#include "exams/BLoad.h"
#include "exams/Exam.h"
#include "exams/LImage.h"
#include "exams/MExam.h"
#include "exams/WQuestion.h"
#include "library/SCourse.h"
#include "library/WExam.h"
#include "library/WSide.h"
#include "service/ReplyBound.h"
#include "settings/SSettings.h"
#include "window/BButton.h"
#include "window/MError.h"
#include "window/MText.h"
#include "window/WMain.h"
#include "window/Win.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkReply>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <memory>

namespace {

const QByteArray kLid = QByteArray::fromHex("a1a2a3a4a5a6a7a8a9aaabac");
const QByteArray kCid = QByteArray::fromHex("c1c2c3c4c5c6c7c8c9cacbcc");
const QString kExam = "e1e2e3e4e5e6e7e8e9eaeb01";
const QString kOther = "e1e2e3e4e5e6e7e8e9eaeb02";
const QString kText = "0a0a0a0a0a0a0a0a0a0a0a01";
constexpr qint64 kNow = 1700000000;

QString QuestionId(int i) {
  return QString("b1b2b3b4b5b6b7b8b9baba%1").arg(i, 2, 16, QChar('0'));
}

// Question i: its first option is the right one.
QJsonObject Question(int i, int options) {
  QJsonArray opts;
  for (int j = 0; j < options; ++j) opts << (j ? QString("wrong %1").arg(j) : QString("right"));
  return {{"_id", QuestionId(i)}, {"desc", QString("Question %1").arg(i)}, {"opts", opts}};
}

QJsonObject ExamItem(const QString& id, const QJsonObject& rules, int questions, int options,
                     const QString& name) {
  QJsonArray items;
  for (int i = 1; i <= questions; ++i) items << Question(i, options);
  return {{"type", "exm"}, {"_id", id},     {"name", name},
          {"stat", 1},     {"exam", rules}, {"items", items}};
}

// The exam under test, a text after it, and another exam.
QJsonArray Items(const QJsonObject& rules, int questions = 3, int options = 4,
                 const QString& name = "quiz") {
  return {
      ExamItem(kExam, rules, questions, options, name),
      QJsonObject{
          {"type", "txt"}, {"_id", kText}, {"name", "text"}, {"stat", 1}, {"text", "<p>after</p>"}},
      ExamItem(kOther, {}, 1, 2, "other")};
}

QJsonObject Rules(int mark, int minutes, int wait, bool preq, bool online) {
  return {{"mark", mark},
          {"time", minutes},
          {"wait", wait},
          {"preq", int(preq)},
          {"online", int(online)}};
}

QJsonObject Progress() {
  QSqlQuery q;
  q.prepare("SELECT user FROM licenses WHERE lid=?");
  q.addBindValue(kLid);
  q.exec();
  return q.next() ? QJsonDocument::fromJson(q.value(0).toByteArray()).object() : QJsonObject();
}

void SetProgress(const QJsonObject& progress) {
  QSqlQuery q;
  q.prepare("UPDATE licenses SET user=? WHERE lid=?");
  q.addBindValue(QJsonDocument(progress).toJson(QJsonDocument::Compact));
  q.addBindValue(kLid);
  q.exec();
}

int Stored() {
  QSqlQuery q("SELECT COUNT(*) FROM uploads");
  q.next();
  return q.value(0).toInt();
}

QList<WDialog*> Dialogs() {
  QList<WDialog*> open;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<WDialog*>(w); d && d->isVisible()) open << d;
  return open;
}

}  // namespace

class TstExamView : public QObject {
  Q_OBJECT

  TestEnv env;
  Stand stand;
  QTemporaryDir course;
  // The view's texts as a Farsi player shows them; one test speaks English.
  QTranslator farsi;
  std::unique_ptr<Win> win;
  qint64 now = kNow;

  MExam* View() const { return win->main->exam; }

  template <class T = WContent>
  T* Row(const QString& id) {
    for (WContent* c : win->side->course->findChildren<WContent*>())
      if (c->id == QByteArray::fromHex(id.toLatin1())) return qobject_cast<T*>(c);
    return nullptr;
  }

  // Builds the course view with items and the stored progress record; returns the exam.
  WExam* Load(const QJsonArray& items) {
    win->side->course->Course(QDir(course.path()), {}, items, Progress());
    return Row<WExam>(kExam);
  }

  // Shows the exam and presses Start; an online check's answer is awaited.
  void Open(WExam* exam) {
    win->Start(exam);
    QVERIFY(View()->isVisible());
    QTest::mouseClick(View()->start, Qt::LeftButton);
  }
  void Begun() { QTRY_VERIFY_WITH_TIMEOUT(View()->box->isVisible(), 20000); }

  // Picks option picks[i] of question i (-1: none).
  void Answer(const QList<int>& picks) {
    for (int i = 0; i < picks.size(); ++i)
      if (picks[i] >= 0) View()->questions[i]->group->button(picks[i])->click();
  }

  void End() { QTest::mouseClick(View()->end, Qt::LeftButton); }

  // The number on the retake label.
  QString Retake() const { return View()->retake->text().section(": ", -1); }

private slots:
  void initTestCase() {
    Main::Frame(*qobject_cast<QApplication*>(qApp));
    QVERIFY(env.Open());
    QVERIFY(farsi.load(":/qm/Farsi"));
    QApplication::installTranslator(&farsi);
    QVERIFY2(stand.Up(), qPrintable(stand->Error()));
    svc::Content& content = stand->Store();
    QVERIFY(content.AddEnrolment(kLid, "key"));
    QVERIFY(content.AddCourse(kLid, kCid, {{"name", "course"}}, {}, 1));
    QSqlQuery q;
    q.prepare("INSERT INTO licenses (lid, key, user) VALUES (?, 'key', '{}')");
    q.addBindValue(kLid);
    QVERIFY(q.exec());
    win = std::make_unique<Win>();
    win->lid = kLid;
    win->cid = kCid;
    win->course = true;
    win->folder = QDir(course.path());
    View()->now = [this] { return now; };
  }

  void init() {
    now = kNow;
    QSqlQuery("DELETE FROM metas").exec();
    QSqlQuery("DELETE FROM uploads").exec();
    SetProgress({{"exams", QJsonArray()}});
    stand->ClearFaults();
    stand->Store().SetWait(kLid, QByteArray::fromHex(kExam.toLatin1()), -1);
    stand->ClearLog();
  }

  void cleanup() {
    // A test that failed half-way leaves no attempt behind to hold the window.
    if (View()->exam) View()->exam->running = false;
    for (WDialog* d : Dialogs()) delete d;
    win->Stop(false, false);
    win->notice = 0;
    // Every report has reached the stand-in before the next test reads its log.
    QTRY_COMPARE_WITH_TIMEOUT(Stored(), 0, 20000);
  }

  // 2 of 3 is 67 %: the mark 67 passes, 68 fails. A pass is stored and reported; a failure is
  // reported only by an online exam, and starts the wait when it was not passed before.
  void scoring_data() {
    QTest::addColumn<int>("mark");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<bool>("reported");
    QTest::newRow("offline, mark 67: passed") << 67 << false << true << true;
    QTest::newRow("offline, mark 68: failed, not reported") << 68 << false << false << false;
    QTest::newRow("online, mark 68: failed and reported") << 68 << true << false << true;
    QTest::newRow("online, mark 67: passed") << 67 << true << true << true;
  }
  void scoring() {
    QFETCH(int, mark);
    QFETCH(bool, online);
    QFETCH(bool, passes);
    QFETCH(bool, reported);
    WExam* exam = Load(Items(Rules(mark, 0, 90, true, online)));
    QVERIFY(exam && !exam->passed);
    Open(exam);
    Begun();
    QVERIFY(exam->running);
    Answer({0, 0, 2});
    End();
    QVERIFY(!exam->running);
    QCOMPARE(exam->passed, passes);
    QVERIFY(View()->result->isVisible());
    QVERIFY(View()->result->text().contains(passes ? "کسب شد" : "کسب نشد"));
    QVERIFY(View()->result->text().contains("پاسخ صحیح به 2 از 3 سوال"));
    QCOMPARE(Stored(), reported ? 1 : 0);

    const QJsonArray exams = Progress().value("exams").toArray();
    QCOMPARE(exams, passes ? QJsonArray{kExam} : QJsonArray());
    if (passes) {
      // The answers again, the right ones in green; no retake.
      QVERIFY(View()->box->isVisible());
      QCOMPARE(View()->box->styleSheet(), QString("#answer {color: #098}"));
      QVERIFY(View()->start->isHidden());
      QVERIFY(View()->retake->isHidden());
      QCOMPARE(TestEnv::Resume(exam->id), -1);
    } else {
      QVERIFY(View()->box->isHidden());
      QVERIFY(View()->start->isHidden());
      QVERIFY(View()->retake->isVisible());
      QCOMPARE(Retake(), QString("1:30:0"));
      QCOMPARE(TestEnv::Resume(exam->id), int(kNow));
    }

    if (!reported) return;
    QTRY_COMPARE_WITH_TIMEOUT(stand->Uploads().size(), 1, 20000);
    const svc::Upload up = stand->Uploads().first();
    QCOMPARE(up.kind, 111);
    QCOMPARE(up.lid, kLid);
    QCOMPARE(up.cid, kCid);
    QCOMPARE(up.id.toHex(), kExam.toLatin1());
    QCOMPARE(up.correct, 2);
    QCOMPARE(up.answers.size(), 3);
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(up.answers[i].first.toHex(), QuestionId(i + 1).toLatin1());
      QCOMPARE(up.answers[i].second, i < 2 ? 0 : 2);
    }
    QCOMPARE(up.record.toHex(),
             QByteArray::fromHex("6f02" + kLid.toHex() + kCid.toHex() + kExam.toLatin1() + "02" +
                                 QuestionId(1).toLatin1() + "00" + QuestionId(2).toLatin1() + "00" +
                                 QuestionId(3).toLatin1() + "02")
                 .toHex());
    QTRY_COMPARE(Stored(), 0);
  }

  // An outcome that cannot be stored (the pass in the progress record, the moment of a
  // failure) is told to the learner, once.
  void notStored_data() {
    QTest::addColumn<int>("mark");
    QTest::addColumn<QString>("when");
    QTest::newRow("pass") << 67 << "BEFORE UPDATE ON licenses";
    QTest::newRow("failure") << 68 << "BEFORE INSERT ON metas";
  }
  void notStored() {
    QFETCH(int, mark);
    QFETCH(QString, when);
    WExam* exam = Load(Items(Rules(mark, 0, 90, true, false)));
    Open(exam);
    Begun();
    Answer({0, 0, 2});
    win->dberr = QSqlError();
    QVERIFY(QSqlQuery().exec("CREATE TEMP TRIGGER refuse " + when +
                             " BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    End();
    QVERIFY(QSqlQuery().exec("DROP TRIGGER refuse"));
    QVERIFY2(win->dberr.text().contains("disk full"), qPrintable(win->dberr.text()));
    QCOMPARE(Dialogs().size(), 1);
    QCOMPARE(Progress().value("exams").toArray(), QJsonArray());
  }

  // An exam passed before (its identifier stored in capitals) starts without a check, and a
  // failed retake is neither reported nor waited for; the record keeps it once.
  void retakePassed() {
    SetProgress({{"exams", QJsonArray{kExam.toUpper()}}});
    WExam* exam = Load(Items(Rules(100, 0, 90, true, true)));
    QVERIFY(exam->passed);
    Open(exam);
    QVERIFY(View()->feature->text().contains("گذرانده شده"));
    QVERIFY(View()->box->isVisible());
    Answer({1, -1, -1});
    End();
    QVERIFY(exam->passed);
    QVERIFY(View()->start->isVisible());
    QVERIFY(View()->retake->isHidden());
    QCOMPARE(TestEnv::Resume(exam->id), -1);
    QCOMPARE(Stored(), 0);
    QCOMPARE(Progress().value("exams").toArray(), QJsonArray{kExam.toUpper()});
    QVERIFY(stand.Requests("POST", "/").isEmpty());
  }

  // A 1-minute exam shows 00:01:00 and ends on the 60th tick with the time-up notice above the
  // result, scoring what was answered by then.
  void clock() {
    WExam* exam = Load(Items(Rules(100, 1, 0, false, false)));
    Open(exam);
    QLabel* clock = View()->clock;
    QVERIFY(clock->isVisible());
    QCOMPARE(clock->text(), QString("00:01:00"));
    QTimer* timer = View()->clockTimer;
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1000);
    QCOMPARE(timer->timerType(), Qt::VeryCoarseTimer);
    Answer({0, 3, -1});
    for (int i = 0; i < 59; ++i) View()->Tick();
    QCOMPARE(clock->text(), QString("00:00:01"));
    QVERIFY(exam->running);
    QVERIFY(View()->timeUp->isHidden());
    View()->Tick();
    QVERIFY(!exam->running);
    QVERIFY(!timer->isActive());
    QVERIFY(clock->isHidden());
    QVERIFY(View()->timeUp->isVisible());
    QVERIFY(View()->result->text().contains("پاسخ صحیح به 1 از 3 سوال"));
    QVERIFY(View()->timeUp->y() < View()->result->y());
    QVERIFY(View()->start->isVisible());
  }

  // The longest time a description can give (minutes up to the largest int) runs a clock that
  // counts down from its hours, never one whose seconds wrapped negative and never end.
  void longestClock() {
    WExam* exam = Load(Items(Rules(100, INT_MAX, 0, false, false)));
    Open(exam);
    QLabel* clock = View()->clock;
    QVERIFY(clock->isVisible());
    const qint64 seconds = qint64(INT_MAX) * 60;
    QCOMPARE(clock->text(), Exam::Clock(seconds));
    View()->Tick();
    QVERIFY(exam->running);
    QCOMPARE(clock->text(), Exam::Clock(seconds - 1));
    End();
  }

  // Without a time there is no clock: the attempt lasts until End.
  void untimed() {
    WExam* exam = Load(Items(Rules(0, 0, 0, false, false)));
    Open(exam);
    QVERIFY(exam->running);
    QVERIFY(View()->clock->isHidden());
    QVERIFY(!View()->clockTimer->isActive());
    View()->Tick();
    QVERIFY(exam->running);
    End();
    QVERIFY(!exam->running);
    // Nothing answered: 0 correct.
    QVERIFY(View()->result->text().contains("پاسخ صحیح به 0 از 3 سوال"));
  }

  // The exam shown again is not built again: its selections go, the rest stays as it was.
  void sameExam() {
    WExam* exam = Load(Items(Rules(100, 0, 0, false, false)));
    Open(exam);
    const QList<WQuestion*> questions = View()->questions;
    Answer({0, 1, 2});
    End();
    QVERIFY(View()->result->isVisible());
    for (WQuestion* q : questions) q->group->button(0)->click();
    win->Start(Row(kText));
    win->Start(exam);
    QCOMPARE(View()->questions, questions);
    for (WQuestion* q : questions) QCOMPARE(q->Chosen(), -1);
    QVERIFY(View()->result->isVisible());
    QVERIFY(View()->start->isVisible());
  }

  // A failure with wait 90 counts down from 1:30:0; the view shown again resumes from the
  // stored moment, and the last second brings Start back.
  void wait() {
    WExam* exam = Load(Items(Rules(100, 0, 90, false, false)));
    win->Start(exam);
    QVERIFY(View()->feature->text().contains("\uE003 شرکت مجدد: 2 ساعت"));
    QTest::mouseClick(View()->start, Qt::LeftButton);
    End();
    QCOMPARE(Retake(), QString("1:30:0"));
    QVERIFY(View()->retakeTimer->isActive());
    View()->Count();
    QCOMPARE(Retake(), QString("1:29:59"));

    win->Start(Row(kOther));
    now += 100;
    win->Start(exam);
    QVERIFY(View()->retake->isVisible());
    QVERIFY(View()->start->isHidden());
    QCOMPARE(Retake(), QString("1:28:20"));

    win->Start(Row(kOther));
    now = kNow + 5398;
    win->Start(exam);
    QCOMPARE(Retake(), QString("2"));
    QVERIFY(View()->start->isHidden());
    View()->Count();
    QCOMPARE(Retake(), QString("1"));
    QVERIFY(View()->retake->isHidden());
    QVERIFY(View()->result->isHidden());
    QVERIFY(View()->start->isVisible());
    QVERIFY(!View()->retakeTimer->isActive());
  }

  // The check: "x-wait" 30 goes to the countdown without an attempt, stores the moment that
  // leaves 30 seconds to the gate, and Start returns after it.
  void checkWait() {
    WExam* exam = Load(Items(Rules(100, 0, 5, false, true)));
    QVERIFY(stand->Store().SetWait(kLid, exam->id, 30));
    Open(exam);
    QVERIFY(View()->start->busy);
    QTRY_VERIFY_WITH_TIMEOUT(View()->retake->isVisible(), 20000);
    QVERIFY(!View()->start->busy);
    QVERIFY(!exam->running);
    QVERIFY(View()->box->isHidden());
    QVERIFY(View()->start->isHidden());
    QCOMPARE(Retake(), QString("30"));
    QCOMPARE(TestEnv::Resume(exam->id), int(kNow + 30 - 5 * 60));
    const QList<svc::Request> posts = stand.Requests("POST", "/");
    QVERIFY(!posts.isEmpty());
    for (const svc::Request& r : posts) {
      QCOMPARE(r.body.toHex(), ("\x32\x02" + kLid + exam->id).toHex());
      QCOMPARE(r.Header("content-type"), QByteArray("application/octet-stream"));
    }
    // 30 is shown at once, and each tick shows one less: the tick that shows 1 ends it.
    for (int i = 0; i < 28; ++i) View()->Count();
    QCOMPARE(Retake(), QString("2"));
    QVERIFY(View()->start->isHidden());
    View()->Count();
    QCOMPARE(Retake(), QString("1"));
    QVERIFY(View()->start->isVisible());
    QVERIFY(View()->retake->isHidden());

    QVERIFY(stand->Store().SetWait(kLid, exam->id, -1));
    QTest::mouseClick(View()->start, Qt::LeftButton);
    Begun();
    QVERIFY(exam->running);
  }

  // An "x-wait" that is no positive number of seconds is no wait: the attempt begins.
  void checkNoWait_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("negative") << QByteArray("-5");
    QTest::newRow("not a number") << QByteArray("soon");
    QTest::newRow("0") << QByteArray("0");
  }
  void checkNoWait() {
    QFETCH(QByteArray, header);
    WExam* exam = Load(Items(Rules(100, 0, 5, false, true)));
    QVERIFY(stand->Store().SetWait(kLid, exam->id, header));
    Open(exam);
    Begun();
    QVERIFY(exam->running);
    QVERIFY(View()->retake->isHidden());
    QCOMPARE(TestEnv::Resume(exam->id), -1);
  }

  // A reset connection: the connection notice, nothing stored, and Start usable again.
  void checkReset() {
    WExam* exam = Load(Items(Rules(100, 0, 5, false, true)));
    svc::Fault reset;
    reset.reset = true;
    stand->AddFault(QUrl(ORVANE_API_BASE).host(), "/", reset);
    Open(exam);
    QTRY_VERIFY_WITH_TIMEOUT(View()->failure->isVisible(), 20000);
    stand->ClearFaults();
    QVERIFY(!View()->start->busy);
    QVERIFY(View()->start->isVisible());
    QVERIFY(!exam->running);
    QCOMPARE(TestEnv::Resume(exam->id), -1);
    QTest::mouseClick(View()->start, Qt::LeftButton);
    QVERIFY(View()->failure->isHidden());
    Begun();
  }

  // A check answered past its bound, streamed without a length or announced (with a body that
  // never comes): the reply is cut off near the bound at the latest, and it counts as no
  // answer: the connection notice, no attempt, nothing stored. Qt's network thread reads on
  // while the abort waits in the queue, more so on a loaded machine (up to 1.5 MB was seen):
  // the margin is a few MiB of a 64 MiB body.
  void checkLarge_data() {
    QTest::addColumn<bool>("announced");
    QTest::newRow("streamed") << false;
    QTest::newRow("announced") << true;
  }
  void checkLarge() {
    QFETCH(bool, announced);
    WExam* exam = Load(Items(Rules(100, 0, 5, false, true)));
    svc::Fault big;
    big.status = 200;
    big.size = announced ? qint64(1) << 40 : 64 << 20;
    big.unsized = !announced;
    if (announced) {
      big.cut = 0;
      big.stall = true;
    }
    stand->AddFault(QUrl(ORVANE_API_BASE).host(), "/", big);
    Open(exam);
    Received received;
    received.Watch(&win->nam);
    QTRY_VERIFY_WITH_TIMEOUT(View()->failure->isVisible(), 20000);
    QCOMPARE(received.error, QNetworkReply::OperationCanceledError);
    QVERIFY2(received.bytes <= (announced ? 0 : ReplyBound::kBare + (4 << 20)),
             qPrintable(QString::number(received.bytes)));
    QVERIFY(!exam->running);
    QVERIFY(View()->box->isHidden());
    QVERIFY(View()->start->isVisible());
    QCOMPARE(TestEnv::Resume(exam->id), -1);
  }

  // The check's answer comes after the user left the exam: for another content it is dropped,
  // for another exam the request is abandoned. Nothing is stored, no attempt runs, and the view
  // of the other exam is untouched.
  void checkLate_data() {
    QTest::addColumn<bool>("toExam");
    QTest::newRow("another content") << false;
    QTest::newRow("another exam") << true;
  }
  void checkLate() {
    QFETCH(bool, toExam);
    WExam* exam = Load(Items(Rules(100, 1, 5, false, true)));
    QVERIFY(stand->Store().SetWait(kLid, exam->id, 30));
    Open(exam);
    QPointer<QNetworkReply> reply = View()->pending;
    QVERIFY(reply);
    win->Start(toExam ? Row(kOther) : Row(kText));
    QTRY_VERIFY_WITH_TIMEOUT(!reply || reply->isFinished(), 20000);
    QCoreApplication::processEvents();
    QVERIFY(!exam->running);
    QCOMPARE(TestEnv::Resume(exam->id), -1);
    QVERIFY(View()->clock->isHidden());
    QVERIFY(View()->retake->isHidden());
    QVERIFY(!View()->start->busy);
    QCOMPARE(View()->isVisible(), toExam);
    if (toExam) {
      QCOMPARE(View()->exam.data(), Row<WExam>(kOther));
      QVERIFY(View()->start->isVisible());
      QVERIFY(View()->box->isHidden());
    } else {
      QVERIFY(win->main->text->isVisible());
      // Back at the exam: Start as before.
      win->Start(exam);
      QVERIFY(View()->start->isVisible());
      QVERIFY(View()->box->isHidden());
    }
  }

  // A content after an unpassed prerequisite shows code 5; Go to Exam opens the exam, whose
  // pass is stored and unlocks the content at once. The course view shows the lock, with the
  // exam's name in its tip, until the pass, and the exam's check from then on.
  void lock() {
    WExam* exam = Load(Items(Rules(67, 0, 0, true, false)));
    WContent* text = Row(kText);
    QCOMPARE(text->preq, exam);
    QVERIFY(text->lock && !text->lock->isHidden());
    QVERIFY2(text->lock->toolTip().contains(exam->title), qPrintable(text->lock->toolTip()));
    QVERIFY(exam->done->isHidden());
    win->Start(text);
    MError* error = win->main->error;
    QVERIFY(error->isVisible());
    QCOMPARE(error->message->text(), MError::tr("App Exam."));
    QVERIFY(error->toExam->isVisible());
    QVERIFY(!win->content);
    error->toExam->click();
    QVERIFY(error->isHidden());
    QCOMPARE(win->content, exam);
    QVERIFY(View()->isVisible());
    QTest::mouseClick(View()->start, Qt::LeftButton);
    Answer({0, 0, 0});
    End();
    QVERIFY(exam->passed);
    QCOMPARE(Progress().value("exams").toArray(), QJsonArray{kExam});
    QVERIFY(text->lock->isHidden());
    QVERIFY(!exam->done->isHidden());
    win->Start(text);
    QVERIFY(error->isHidden());
    QCOMPARE(win->content, text);
    QVERIFY(win->main->text->isVisible());
  }

  // During an attempt another content, closing the window, the course view's back button and
  // the settings page's restart and reset each tell the user and change nothing.
  void active_data() {
    QTest::addColumn<int>("what");
    QTest::newRow("another content") << 0;
    QTest::newRow("closing the window") << 1;
    QTest::newRow("back to the course list") << 2;
    QTest::newRow("restart for a new language") << 3;
    QTest::newRow("reset of the database") << 4;
  }
  void active() {
    QFETCH(int, what);
    WExam* exam = Load(Items(Rules(50, 0, 0, false, false)));
    Open(exam);
    QVERIFY(exam->running);
    if (what == 0) win->Start(Row(kText));
    if (what == 1) win->close();
    if (what == 2) win->side->Close();
    if (what == 3) win->side->settings->Restart();
    if (what == 4) win->side->settings->Reset();
    const QList<WDialog*> dialogs = Dialogs();
    QCOMPARE(dialogs.size(), 1);
    QVERIFY(qobject_cast<QLabel*>(dialogs[0]->body)->text().contains(Win::tr("Exam Active.")));
    QStringList buttons;
    for (QPushButton* b : dialogs[0]->findChildren<QPushButton*>()) buttons << b->text();
    QCOMPARE(buttons, QStringList{Win::tr("Close")});
    QVERIFY(exam->running);
    QCOMPARE(win->content, exam);
    QVERIFY(View()->isVisible());
    QVERIFY(View()->box->isVisible());
    QVERIFY(win->isVisible());
    QVERIFY(win->course);
    QVERIFY(QFile::exists(Paths::Database()));
  }

  // An update notice during an attempt waits, without a message, for the attempt's end.
  void heldNotice() {
    WExam* exam = Load(Items(Rules(50, 0, 0, false, false)));
    Open(exam);
    win->Notice(1);
    QVERIFY(Dialogs().isEmpty());
    QCOMPARE(win->notice, 1);
    QVERIFY(win->main->error->isHidden());
    QVERIFY(exam->running);
    End();
    QCOMPARE(win->notice, 0);
    QVERIFY(win->main->error->isVisible());
    QCOMPARE(win->main->error->message->text(), MError::tr("App UpNew."));
  }

  // Each question and option reads in the direction of its own words, in the right-to-left
  // view: an English one from the left edge, a Farsi one from the right.
  void labelsReadTheirOwnWay_data() {
    QTest::addColumn<QString>("desc");
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("rtl");
    QTest::newRow("English") << "What does a prerequisite exam do?"
                             << "It locks the later ones" << false;
    QTest::newRow("Farsi") << "آزمون پیش نیاز چه می کند؟"
                           << "مطالب بعدی را قفل می کند" << true;
  }
  void labelsReadTheirOwnWay() {
    QFETCH(QString, desc);
    QFETCH(QString, option);
    QFETCH(bool, rtl);
    QJsonArray items = Items(Rules(0, 0, 0, false, false), 1, 2);
    QJsonObject exam = items[0].toObject();
    exam["items"] = QJsonArray{
        QJsonObject{{"_id", QuestionId(1)}, {"desc", desc}, {"opts", QJsonArray{option, option}}}};
    items[0] = exam;
    Open(Load(items));
    Begun();
    WQuestion* q = View()->questions[0];
    QLabel* question = q->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    QLabel* answer = q->findChild<QLabel*>("answer");
    QVERIFY(question && answer);
    for (QLabel* label : {question, answer}) {
      QVERIFY(label->text().contains(QChar(rtl ? 0x200F : 0x200E)));
      QVERIFY(!label->text().contains(QChar(rtl ? 0x200E : 0x200F)));
      // The ink's columns: it begins at the label's edge on the side the words begin.
      const QImage shot = label->grab().toImage();
      int left = shot.width(), right = -1;
      for (int x = 0; x < shot.width(); ++x)
        for (int y = 0; y < shot.height(); ++y)
          if (qAlpha(shot.pixel(x, y)) > 128 && qGray(shot.pixel(x, y)) < 128) {
            left = std::min(left, x);
            right = std::max(right, x);
          }
      QVERIFY(right > left);
      const QString where = QString("ink %1 to %2 of %3").arg(left).arg(right).arg(shot.width());
      QVERIFY2(rtl ? shot.width() - 1 - right < 10 : left < 10, qPrintable(where));
    }
    End();
  }

  // The head's feature line, the result and the retake wait in the interface's language, each
  // reading its own way: Farsi as it always read, English from the left.
  void linesInTheLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("feature");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("retake");
    QTest::newRow("Farsi") << "Farsi"
                           << "\uE003 شرکت مجدد: 2 ساعت"
                           << "› پاسخ صحیح به 0 از 3 سوال، حداقل نمره کسب نشد."
                           << "› شرکت مجدد در آزمون پس از: 1:30:0";
    QTest::newRow("English") << "English"
                             << "\uE003 Retake after: 2 hours"
                             << "› 0 of 3 questions answered correctly: the pass mark is not "
                                "reached."
                             << "› Retake the exam in: 1:30:0";
  }
  void linesInTheLanguage() {
    QFETCH(QString, language);
    QTranslator english;
    if (language == "English") {
      QVERIFY(english.load(":/qm/English"));
      QApplication::removeTranslator(&farsi);
      QApplication::installTranslator(&english);
    }
    auto back = qScopeGuard([&] {
      QApplication::removeTranslator(&english);
      QApplication::installTranslator(&farsi);
    });
    QFETCH(QString, feature);
    QFETCH(QString, result);
    QFETCH(QString, retake);
    const Qt::LayoutDirection way = language == "Farsi" ? Qt::RightToLeft : Qt::LeftToRight;
    const QChar mark(way == Qt::RightToLeft ? 0x200F : 0x200E);
    WExam* exam = Load(Items(Rules(100, 0, 90, false, false)));
    win->Start(exam);
    QLabel* line = View()->feature;
    QVERIFY2(line->text().contains(feature), qPrintable(line->text()));
    QVERIFY(line->text().contains(mark));
    QCOMPARE(line->layoutDirection(), way);
    QTest::mouseClick(View()->start, Qt::LeftButton);
    End();
    for (const auto& [label, text] :
         {std::make_pair(View()->result, result), std::make_pair(View()->retake, retake)}) {
      QVERIFY(label->isVisible());
      QVERIFY2(label->text().contains(mark + text), qPrintable(label->text()));
      QCOMPARE(label->layoutDirection(), way);
    }
  }

  // Negative times from the service: no clock, and a failure that does not wait.
  void negativeRules() {
    WExam* exam = Load(Items(Rules(100, -1, -5, false, false)));
    win->Start(exam);
    QVERIFY(!View()->feature->text().contains("مدت آزمون"));
    QVERIFY(!View()->feature->text().contains("شرکت مجدد"));
    QTest::mouseClick(View()->start, Qt::LeftButton);
    QVERIFY(exam->running);
    QVERIFY(View()->clock->isHidden());
    End();
    QVERIFY(View()->start->isVisible());
    QVERIFY(View()->retake->isHidden());
    QCOMPARE(TestEnv::Resume(exam->id), -1);
  }

  // Options take different cells: four fill the 2 × 2 grid, five add a row of two, and two
  // leave two cells empty.
  void placement_data() {
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("rows");
    QTest::newRow("two") << 2 << 2;
    QTest::newRow("four") << 4 << 2;
    QTest::newRow("five") << 5 << 3;
  }
  void placement() {
    QFETCH(int, options);
    QFETCH(int, rows);
    WExam* exam = Load(Items(Rules(0, 0, 0, false, false), 6, options));
    win->Start(exam);
    QCOMPARE(View()->questions.size(), 6);
    for (WQuestion* q : View()->questions) {
      auto* grid = q->findChild<QWidget*>("answers")->findChild<QGridLayout*>();
      QSet<QPair<int, int>> cells;
      for (QAbstractButton* b : q->group->buttons()) {
        int r, c, rs, cs;
        grid->getItemPosition(grid->indexOf(b->parentWidget()), &r, &c, &rs, &cs);
        QVERIFY(r >= 0 && r < rows && c >= 0 && c < 2);
        cells << qMakePair(r, c);
      }
      QCOMPARE(cells.size(), options);
    }
  }

  // An exam without questions scores 0 % and says 0 of 0: only the mark 0 passes it.
  void empty_data() {
    QTest::addColumn<int>("mark");
    QTest::addColumn<bool>("passes");
    QTest::newRow("mark 50") << 50 << false;
    QTest::newRow("mark 0") << 0 << true;
  }
  void empty() {
    QFETCH(int, mark);
    QFETCH(bool, passes);
    WExam* exam = Load(Items(Rules(mark, 0, 0, false, false), 0));
    Open(exam);
    QVERIFY(exam->running);
    End();
    QCOMPARE(exam->passed, passes);
    QVERIFY(View()->result->text().contains("پاسخ صحیح به 0 از 0 سوال"));
  }

  // A question's picture keeps its shape at the view's width; one that cannot be read, or a
  // name that leads out of the course's picture folder, leaves the label empty.
  void image_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shown");
    QTest::newRow("picture") << "pic.png" << true;
    QTest::newRow("missing") << "none.png" << false;
    QTest::newRow("outside the folder") << "../pic.png" << false;
  }
  void image() {
    QFETCH(QString, name);
    QFETCH(bool, shown);
    QImage pic(400, 200, QImage::Format_RGB32);
    pic.fill(Qt::darkCyan);
    QVERIFY(QDir(course.path()).mkpath("data/sub"));
    QVERIFY(pic.save(course.filePath("data/pic.png")));
    View()->folder = QDir(course.filePath("data/sub"));
    if (name == "pic.png") View()->folder = QDir(course.filePath("data"));
    QJsonArray items = Items(Rules(0, 0, 0, false, false), 1);
    QJsonObject exam = items[0].toObject();
    QJsonArray questions = exam["items"].toArray();
    QJsonObject question = questions[0].toObject();
    question["img"] = name;
    questions[0] = question;
    exam["items"] = questions;
    items[0] = exam;
    Open(Load(items));
    auto* image = View()->findChild<LImage*>("image");
    QVERIFY(image && image->isVisible());
    QCOMPARE(image->pixmap(Qt::ReturnByValue).isNull(), !shown);
    if (!shown) return;
    image->resize(300, 10);
    QCOMPARE(image->height(), 150);
    image->resize(100, 10);
    QCOMPARE(image->height(), 50);
  }

  // Always right to left, whatever the interface's language; the clock sits at the bottom left
  // of the view, above the questions.
  void look() {
    win->Start(Load(Items(Rules(0, 1, 0, false, false))));
    QCOMPARE(View()->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(View()->frameShape(), QFrame::NoFrame);
    QCOMPARE(View()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(View()->widgetResizable());
    QCOMPARE(View()->size(), win->main->size());
    QTest::mouseClick(View()->start, Qt::LeftButton);
    QLabel* clock = View()->clock;
    QCOMPARE(clock->objectName(), QString("timer"));
    QCOMPARE(clock->height(), 34);
    QCOMPARE(clock->pos(), QPoint(18, View()->height() - 48));
    QVERIFY(View()->questions[0]->objectName().isEmpty());
    QCOMPARE(View()->questions[1]->objectName(), QString("question"));
    QVERIFY(View()->questions[0]->findChild<QLabel*>("answer"));
  }

  // The clock and the player's side button float over the view's bottom: scrolled to the end,
  // neither covers End Exam during the attempt, nor the result line after it.
  void clearOfOverlays_data() {
    QTest::addColumn<bool>("ended");
    QTest::newRow("End Exam") << false;
    QTest::newRow("result line") << true;
  }
  void clearOfOverlays() {
    QFETCH(bool, ended);
    Open(Load(Items(Rules(0, 1, 0, false, false), 20)));
    Begun();
    if (ended) {
      Answer({0});
      End();
    }
    QWidget* line = ended ? static_cast<QWidget*>(View()->result) : View()->end;
    QVERIFY(line->isVisible());
    QScrollBar* bar = View()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    const auto at = [this](QWidget* w) { return QRect(w->mapTo(win->main, QPoint()), w->size()); };
    QList<QWidget*> overlays{win->main->side};
    if (!ended) overlays << View()->clock;
    for (QWidget* o : overlays) {
      QVERIFY(o->isVisible());
      QVERIFY2(!at(line).intersects(at(o)), o->objectName().toLatin1());
    }
  }

  // The exam's name comes from the service: shown as written, never as markup.
  void plainName() {
    WExam* exam = Load(Items(Rules(0, 0, 0, false, false), 1, 2, "<b>x</b> <img src=p.png>"));
    win->Start(exam);
    auto* title = View()->head->findChild<QLabel*>();
    QTextDocument doc;
    doc.setHtml(title->text());
    QCOMPARE(doc.toPlainText(), QString("<b>x</b> <img src=p.png>"));
  }
};

QTEST_MAIN(TstExamView)
#include "tst_examview.moc"
