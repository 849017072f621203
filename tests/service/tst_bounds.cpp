// Answers past their bound through the service stand-in: the enrolment, the update check and an
// upload's reply are cut off near the bound while they stream, and refused at once when their
// length, announced before the body, is past it. Nothing of a refused answer is used.
#include "support/Received.h"
#include "support/Stand.h"
#include "support/TestEnv.h"

#include "library/Enrolment.h"
#include "service/Enrol.h"
#include "service/ReplyBound.h"
#include "service/UpdateCheck.h"
#include "service/Uploads.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

namespace {

const QByteArray kLid = QByteArray::fromHex("e1e2e3e4e5e6e7e8e9eaebec");
const QByteArray kCid = QByteArray::fromHex("c1c2c3c4c5c6c7c8c9cacbcc");
const QByteArray kMid = QByteArray::fromHex("0102030405060708090a0b0c");

// Far past every bound, yet quick to send over the loopback.
constexpr qint64 kStreamed = 64 << 20;
// What may arrive after the bound before the reply is cut: Qt's network thread reads on while
// the abort waits in the queue, by pieces the size of what the socket holds, more on a loaded
// machine (1.8 MB past a 4 MB bound was seen). Still far below the stream.
constexpr qint64 kSlack = 4 << 20;

enum Part { EnrolPart, UpdatePart, UploadPart };

int Count() {
  QSqlQuery q("SELECT count(*) FROM uploads");
  return q.next() ? q.value(0).toInt() : -1;
}

}  // namespace

class TstBounds : public QObject {
  Q_OBJECT

  TestEnv env;
  Stand stand;
  QTemporaryDir home;

private slots:
  void initTestCase() {
    QVERIFY(env.Open());
    QVERIFY2(stand.Up(), qPrintable(stand->Error()));
    svc::Content& content = stand->Store();
    QVERIFY(content.AddEnrolment(kLid, "key"));
    QVERIFY(content.AddCourse(kLid, kCid, {{"name", "A"}}, {}, 1));
    QVERIFY(content.AddCode(kLid, "ABCD-1234"));
  }

  void init() {
    stand->ClearFaults();
    stand->ClearLog();
    QSqlQuery("DELETE FROM uploads").exec();
  }

  // Each part with an answer of no announced length that streams past its bound, and with one
  // whose announced length is past it and whose body never comes (the connection stays open,
  // silent): without the bound, the first is read whole and the second waits for the transfer
  // time-out.
  void refused_data() {
    QTest::addColumn<int>("part");
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<bool>("announced");
    const QList<QPair<QString, QPair<int, qint64>>> parts{
        {"enrolment", {EnrolPart, Enrolment::kMaxAnswer}},
        {"update check", {UpdatePart, UpdateCheck::kMaxAnswer}},
        {"upload reply", {UploadPart, ReplyBound::kBare}},
    };
    for (const auto& [name, p] : parts) {
      QTest::newRow(qPrintable(name + ", streamed")) << p.first << p.second << false;
      QTest::newRow(qPrintable(name + ", announced")) << p.first << p.second << true;
    }
  }
  void refused() {
    QFETCH(int, part);
    QFETCH(qint64, bound);
    QFETCH(bool, announced);
    svc::Fault big;
    big.status = 200;
    big.type = part == UpdatePart ? "text/plain" : "application/json";
    big.body = part == UpdatePart ? "30-34\n" : " ";
    big.size = announced ? qint64(1) << 40 : kStreamed;
    big.unsized = !announced;
    if (announced) {
      big.cut = 0;
      big.stall = true;
    }
    stand->AddFault(QUrl(ORVANE_API_BASE).host(), "*", big);

    QNetworkAccessManager nam;
    Received received;
    if (part == EnrolPart) {
      Enrol enrol(&nam, nullptr);
      QSignalSpy done(&enrol, &Enrol::Done);
      enrol.Start("ABCD-1234", QDir(home.filePath("courses")));
      received.Watch(&nam);
      QVERIFY(done.wait(20000));
      QCOMPARE(done.first().first().toString(),
               QString("The service's answer is larger than 4 MB and was not read."));
      QSqlQuery q("SELECT count(*) FROM licenses");
      QVERIFY(q.next());
      QCOMPARE(q.value(0).toInt(), 0);
    } else if (part == UpdatePart) {
      UpdateCheck check(&nam, nullptr);
      QSignalSpy answered(&check, &UpdateCheck::Answered);
      check.Start();
      received.Watch(&nam);
      QVERIFY(answered.wait(20000));
      QCOMPARE(answered.first().first().toInt(), 0);
    } else {
      Uploads uploads(&nam, nullptr);
      QSignalSpy answered(&uploads, &Uploads::Answered);
      uploads.Queue(Uploads::Record(-1, kLid, kCid, kMid + QByteArray::fromHex("00010002")), false);
      received.Watch(&nam);
      QVERIFY(answered.wait(20000));
      QCOMPARE(answered.first().at(1).toBool(), false);
      QCOMPARE(Count(), 1);
    }
    QCOMPARE(received.ended, 1);
    QCOMPARE(received.error, QNetworkReply::OperationCanceledError);
    QVERIFY2(received.bytes <= (announced ? 0 : bound + kSlack),
             qPrintable(QString::number(received.bytes)));
  }

  // At its bound an answer is still read: the update check's, padded with spaces.
  void atTheBound() {
    svc::Fault padded;
    padded.status = 200;
    padded.body = QByteArray("30-34").leftJustified(int(UpdateCheck::kMaxAnswer), ' ');
    stand->AddFault(QUrl(ORVANE_API_BASE).host(), "/player/", padded);
    QNetworkAccessManager nam;
    UpdateCheck check(&nam, nullptr);
    QSignalSpy answered(&check, &UpdateCheck::Answered);
    check.Start();
    QVERIFY(answered.wait(20000));
    QCOMPARE(answered.first().first().toInt(), 1);
  }
};

QTEST_GUILESS_MAIN(TstBounds)
#include "tst_bounds.moc"
