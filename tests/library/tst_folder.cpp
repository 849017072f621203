// "Delete Files": the guards that keep it inside a course's own folder, and what it removes.
#include "library/CourseFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestFolder : public QObject {
  Q_OBJECT

  QTemporaryDir tmp;
  QString data;

  static void Touch(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
  }

private slots:
  void initTestCase() {
    data = tmp.filePath("share/Orvane");
    QVERIFY(QDir().mkpath(data));
    QVERIFY(QDir().mkpath(data + "/course"));
    QVERIFY(QDir().mkpath(tmp.filePath("courses/c1")));
    QVERIFY(QFile::link(data, tmp.filePath("alias")));
  }

  void guards_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("removable");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("relative") << "courses/c1" << false;
    QTest::newRow("root") << "/" << false;
    QTest::newRow("root spelled otherwise") << "/tmp/.." << false;
    QTest::newRow("home") << QDir::homePath() << false;
    QTest::newRow("missing") << tmp.filePath("courses/none") << false;
    QTest::newRow("data directory") << data << false;
    QTest::newRow("data directory with slash") << data + "/" << false;
    QTest::newRow("a parent of it") << tmp.filePath("share") << false;
    QTest::newRow("a link to it") << tmp.filePath("alias") << false;
    QTest::newRow("course folder") << tmp.filePath("courses/c1") << true;
    QTest::newRow("course folder inside the data directory") << data + "/course" << true;
  }
  void guards() {
    QFETCH(QString, path);
    QFETCH(bool, removable);
    QCOMPARE(CourseFolder::Removable(path, data), removable);
  }

  // The data directory's own files survive a course whose path points at it.
  void dataDirectoryKeepsItsFiles() {
    Touch(data + "/kv5.db");
    Touch(data + "/0123456789abcdef01234567.kivo");
    QVERIFY(!CourseFolder::Remove(data, data));
    QVERIFY(QFile::exists(data + "/kv5.db"));
    QVERIFY(QFile::exists(data + "/0123456789abcdef01234567.kivo"));
  }

  void removesOnlyThePlayersFiles() {
    const QString dir = tmp.filePath("courses/c2");
    QVERIFY(QDir().mkpath(dir + "/data"));
    Touch(dir + "/0123456789abcdef01234567.kivo");
    Touch(dir + "/0123456789abcdef01234567L.kivo");
    Touch(dir + "/data/cover.png");
    QVERIFY(CourseFolder::Remove(dir, data));
    QVERIFY(!QFileInfo::exists(dir));

    // A folder the user chose that also holds their own things keeps them.
    const QString mixed = tmp.filePath("courses/c3");
    QVERIFY(QDir().mkpath(mixed + "/data"));
    Touch(mixed + "/0123456789abcdef01234567.kivo");
    Touch(mixed + "/holiday.mp4");
    Touch(mixed + "/notes.kivo");
    Touch(mixed + "/data/cover.png");
    QVERIFY(CourseFolder::Remove(mixed, data));
    QVERIFY(!QFile::exists(mixed + "/0123456789abcdef01234567.kivo"));
    QVERIFY(!QFileInfo::exists(mixed + "/data"));
    QVERIFY(QFile::exists(mixed + "/holiday.mp4"));
    QVERIFY(QFile::exists(mixed + "/notes.kivo"));
  }
};

QTEST_GUILESS_MAIN(TestFolder)
#include "tst_folder.moc"
