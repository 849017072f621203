// The demo course's exam in the player: the film after it is locked, Go to Exam opens the
// exam, the check goes to the stand-in, two right answers of three pass it, the result is
// reported and stored, and the film starts at once.
#include "support/Stand.h"
#include "support/TestEnv.h"

#include "exams/BLoad.h"
#include "exams/MExam.h"
#include "exams/WQuestion.h"
#include "library/SCourse.h"
#include "library/WExam.h"
#include "library/WMedia.h"
#include "library/WSide.h"
#include "window/MError.h"
#include "window/WMain.h"
#include "window/Win.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

const QByteArray kLid = QByteArray::fromHex("d3e0000000000000000000a1");
const QByteArray kCid = QByteArray::fromHex("d3e0000000000000000000c1");

// Runs orvane-demo; empty when it succeeded, else its exit code and error output.
QString Demo(const QStringList& args) {
  QProcess process;
  process.start(ORVANE_DEMO_PROGRAM, args);
  if (!process.waitForFinished(60000)) return "did not finish";
  if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return {};
  return QString("exit %1: %2")
      .arg(process.exitCode())
      .arg(QString::fromLocal8Bit(process.readAllStandardError()));
}

}  // namespace

class TstDemoExam : public QObject {
  Q_OBJECT

  TestEnv env;
  Stand stand;
  QTemporaryDir media, courses;
  std::unique_ptr<Win> win;

private slots:
  void initTestCase() {
    Main::Frame(*qobject_cast<QApplication*>(qApp));
    for (const char* name : {"welcome", "bunny", "melody"})
      for (const char* low : {"", "L"})
        QVERIFY(QFile::copy(QString(KIVO_MEDIA) + (name[0] == 'm' ? "/a.kivo" : "/av.kivo"),
                            media.filePath(QString(name) + low + ".kivo")));
    QString error = Demo({"content", stand.root.path(), media.path()});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    error = Demo({"import", env.Data(), stand.root.path(), courses.path()});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(env.Open());
    QVERIFY2(stand.Up(), qPrintable(stand->Error()));
    win = std::make_unique<Win>();
  }

  void cleanupTestCase() {
    if (win) win->Stop(false, false);
    win.reset();
  }

  void lockCheckPassUnlock() {
    win->Course(kLid, kCid, false);
    SCourse* page = win->side->course;
    QTRY_VERIFY_WITH_TIMEOUT(!page->findChildren<WExam*>().isEmpty(), 20000);
    QVERIFY(win->course);
    WExam* exam = page->findChildren<WExam*>().first();
    QVERIFY(exam->prerequisite && exam->online && !exam->passed);
    WMedia* film = nullptr;
    for (WMedia* m : page->findChildren<WMedia*>())
      if (m->preq == exam) film = m;
    QVERIFY(film);

    win->Start(film);
    MError* error = win->main->error;
    QVERIFY(error->isVisible());
    QVERIFY(error->toExam->isVisible());
    QVERIFY(!win->content);

    error->toExam->click();
    MExam* view = win->main->exam;
    QVERIFY(view->isVisible());
    QCOMPARE(view->questions.size(), 3);
    QTest::mouseClick(view->start, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(view->box->isVisible(), 20000);
    QCOMPARE(stand.Requests("POST", "/").last().body.toHex(),
             ("\x32\x02" + kLid + exam->id).toHex());
    // Two right answers of three: 67 % against the mark of 60.
    view->questions[0]->group->button(0)->click();
    view->questions[1]->group->button(0)->click();
    view->questions[2]->group->button(1)->click();
    QTest::mouseClick(view->end, Qt::LeftButton);
    QVERIFY(exam->passed);

    QTRY_COMPARE_WITH_TIMEOUT(stand->Uploads().size(), 1, 20000);
    const svc::Upload up = stand->Uploads().first();
    QCOMPARE(up.kind, 111);
    QCOMPARE(up.lid, kLid);
    QCOMPARE(up.cid, kCid);
    QCOMPARE(up.id, exam->id);
    QCOMPARE(up.correct, 2);
    QCOMPARE(up.answers.size(), 3);
    QSqlQuery q;
    q.prepare("SELECT user FROM licenses WHERE lid=?");
    q.addBindValue(kLid);
    QVERIFY(q.exec() && q.next());
    QCOMPARE(QJsonDocument::fromJson(q.value(0).toByteArray()).object().value("exams").toArray(),
             QJsonArray{QString::fromLatin1(exam->id.toHex())});

    // Unlocked at once: the film starts without a new opening of the course.
    win->Start(film);
    QVERIFY(error->isHidden());
    QCOMPARE(win->content, film);
    win->Stop(false, false);
  }
};

QTEST_MAIN(TstDemoExam)
#include "tst_demoexam.moc"
