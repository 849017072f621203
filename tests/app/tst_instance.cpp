// The link socket between starts of the player: where it lives and with which mode, the user
// its peers must run as (a listener of another user gets nothing; a client of another user is
// dropped), a live socket never replaced, a second start without a link raising the running
// player (the real program), and a socket that cannot be had told to the user.
#include "support/Need.h"
#include "support/TestEnv.h"

#include "app/Instance.h"
#include "app/WDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocalServer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets XDG_RUNTIME_DIR (unset for an empty value) while it lives.
struct Runtime {
  explicit Runtime(const QString& dir)
      : old(qgetenv("XDG_RUNTIME_DIR")), had(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
    if (dir.isEmpty())
      qunsetenv("XDG_RUNTIME_DIR");
    else
      qputenv("XDG_RUNTIME_DIR", dir.toLocal8Bit());
  }
  ~Runtime() {
    if (had)
      qputenv("XDG_RUNTIME_DIR", old);
    else
      qunsetenv("XDG_RUNTIME_DIR");
  }
  QByteArray old;
  bool had;
};

constexpr QFile::Permissions kOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                       QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

bool Root() {
  return geteuid() == 0 && !QStandardPaths::findExecutable("setpriv").isEmpty();
}

}  // namespace

class TstInstance : public QObject {
  Q_OBJECT

  TestEnv env;

private slots:
  // The socket is in the runtime folder only when that folder is the user's alone; otherwise
  // in the data folder, which is. Either way the socket file itself is the user's alone.
  void place_data() {
    QTest::addColumn<int>("mode");      // of the runtime folder; -1: no runtime folder
    QTest::addColumn<bool>("foreign");  // the runtime folder belongs to another user
    QTest::addColumn<bool>("inRuntime");
    QTest::newRow("private runtime folder") << 0700 << false << true;
    QTest::newRow("no runtime folder") << -1 << false << false;
    QTest::newRow("runtime folder open to others") << 0777 << false << false;
    QTest::newRow("runtime folder of another user") << 0700 << true << false;
  }
  void place() {
    QFETCH(int, mode);
    QFETCH(bool, foreign);
    QFETCH(bool, inRuntime);
    if (foreign) NEED(Root(), "root, to give a folder to another user");
    QTemporaryDir base;
    const QString runtime = base.filePath("run");
    QVERIFY(QDir().mkdir(runtime));
    QVERIFY(::chmod(QFile::encodeName(runtime), mode < 0 ? 0700 : mode_t(mode)) == 0);
    if (foreign) QVERIFY(::chown(QFile::encodeName(runtime), 65534, 65534) == 0);
    Runtime set(mode < 0 ? QString() : runtime);

    const QString name = Instance::Name(env.Data());
    QCOMPARE(QFileInfo(name).absolutePath(), inRuntime ? runtime : env.Data());
    QVERIFY(QDir::isAbsolutePath(name));
    Instance instance(name);
    QVERIFY2(instance.Listen(), qPrintable(instance.Error()));
    const QFileInfo socket(name);
    QVERIFY(socket.exists());
    QCOMPARE(socket.ownerId(), uint(geteuid()));
    QCOMPARE(socket.permissions() & kOthers, QFile::Permissions());
    QCOMPARE(QFileInfo(socket.absolutePath()).permissions() & kOthers, QFile::Permissions());
  }

  // Another user's listener at the name (made where that user could write) learns nothing:
  // the hand-over is refused before a byte is written.
  void otherUsersListener() {
    NEED(Root(), "root, to run a listener as another user (setpriv)");
    QTemporaryDir open;
    QVERIFY(QFile::setPermissions(open.path(), QFile::Permissions(0x7777)));
    const QString peerProgram = open.filePath("link_peer");
    QVERIFY(QFile::copy(LINK_PEER, peerProgram));
    const QString name = open.filePath("orvane-link");
    QProcess peer;
    peer.start("setpriv",
               {"--reuid=nobody", "--regid=nogroup", "--clear-groups", peerProgram, name});
    QVERIFY(peer.waitForStarted());
    QTRY_VERIFY2_WITH_TIMEOUT(peer.canReadLine() || peer.state() != QProcess::Running,
                              peer.readAllStandardError().constData(), 10000);
    QVERIFY2(peer.readLine() == "ready\n", peer.readAllStandardError().constData());
    QCOMPARE(QFileInfo(name).ownerId(), 65534u);

    Instance mine(name);
    QCOMPARE(mine.Hand("orvane:SECRET-CODE", 1000), Instance::Handed::Refused);
    // Nor does it get replaced: it answers.
    QVERIFY(!mine.Listen());
    QVERIFY(mine.Held());
    QTest::qWait(300);
    const QByteArray heard = peer.readAllStandardOutput();
    peer.kill();
    peer.waitForFinished();
    QVERIFY2(!heard.contains("got"), heard.constData());
  }

  // A client of another user is dropped unread: the listener's check, through its seam (a
  // client of another user could not even open the socket file, which is its user's alone).
  void otherUsersClient() {
    QTemporaryDir dir;
    const QString name = dir.filePath("link");
    Instance listener(name);
    listener.Expect(qint64(geteuid()) + 1);
    QVERIFY(listener.Listen());
    QSignalSpy links(&listener, &Instance::Link);
    Instance client(name);
    client.Hand("orvane:FROM-ANOTHER", 200);
    QTest::qWait(300);
    listener.Expect(geteuid());
    client.Hand("orvane:FROM-MINE", 200);
    QTRY_COMPARE(links.count(), 1);
    QCOMPARE(links[0][0].toString(), QString("orvane:FROM-MINE"));
  }

  // A second player on the same name finds the first answering and leaves its socket alone:
  // links still reach the first.
  void liveSocketKept() {
    QTemporaryDir dir;
    const QString name = dir.filePath("link");
    Instance first(name);
    QVERIFY(first.Listen());
    QSignalSpy links(&first, &Instance::Link);
    Instance second(name);
    QVERIFY(!second.Listen());
    QVERIFY(second.Held());
    QSignalSpy taken(&second, &Instance::Link);
    // Its answer needs this thread's loop, which the hand-over blocks: the line is what counts.
    Instance later(name);
    later.Hand("orvane:GEO-42", 200);
    QTRY_COMPARE(links.count(), 1);
    QCOMPARE(links[0][0].toString(), QString("orvane:GEO-42"));
    QCOMPARE(taken.count(), 0);
  }

  // A later start of the real player without a link, while a player runs on the same library,
  // brings that one to the front and ends with success, without a window of its own.
  void secondStartRaises() {
    Instance first(Instance::Name(Paths::Data()));
    QVERIFY2(first.Listen(), qPrintable(first.Error()));
    QSignalSpy raises(&first, &Instance::Raise);
    QSignalSpy links(&first, &Instance::Link);
    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(ORVANE_PROGRAM, QStringList());
    QVERIFY(second.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(raises.count(), 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 20000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(links.count(), 0);
  }

  // A socket that cannot be had is told: one that answers ends the start (status 1), one that
  // cannot be made lets the player go on without links.
  void listenFailureTold_data() {
    QTest::addColumn<bool>("answering");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    QTest::newRow("answering") << true << 1
                               << "Another program answers on the player's link socket";
    QTest::newRow("cannot be made") << false << -1 << "could not be made";
  }
  void listenFailureTold() {
    QFETCH(bool, answering);
    QFETCH(int, status);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString name = dir.filePath("link");
    QLocalServer other;
    if (answering)
      QVERIFY(other.listen(name));
    else
      QVERIFY(QDir().mkdir(name));
    QString text;
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<WDialog*>(QApplication::activeModalWidget());
      QVERIFY(d);
      text = qobject_cast<QLabel*>(d->body)->text();
      d->findChildren<QPushButton*>().first()->click();
    });
    Instance instance(name);
    QCOMPARE(Main::Listen(instance), status);
    QVERIFY2(text.contains(said), qPrintable(text));
    QVERIFY(text.contains(name));
  }

  // A player that quits answers no more from then on: a restart starts its successor just
  // before it quits, and that successor must come up itself, not hand itself to the old one.
  // Last: it runs the application's loop to its end.
  void quittingPlayerAnswersNoMore() {
    QTemporaryDir dir;
    const QString name = dir.filePath("link");
    Instance old(name);
    QVERIFY(old.Listen());
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    QVERIFY(!QFileInfo::exists(name));
    Instance successor(name);
    QCOMPARE(successor.Hand(QString(), 500), Instance::Handed::Nobody);
    QVERIFY(successor.Listen());
  }
};

QTEST_MAIN(TstInstance)
#include "tst_instance.moc"
