// "Delete Files": the guards that keep it inside a course's own folder, and what it removes.
#include "library/CourseFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The temporary tree is shared: guards looks at c1, while the removal tests make c2, c3 or a
// folder of their own, so no test needs what another one deletes.
class TestFolder : public QObject {
  Q_OBJECT

  QTemporaryDir tmp;
  QString data;

  // The parent folder must exist already, as QFile creates none. A failed check returns from this
  // helper alone: the failure is recorded, but the calling test runs on.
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
    // A link to the data directory under another name, for the guard that has to see through it.
    QVERIFY(QFile::link(data, tmp.filePath("alias")));
  }

  void guards_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("removable");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("relative") << "courses/c1" << false;
    QTest::newRow("root") << "/" << false;
    // "/tmp/.." resolves to the root, so comparing the path as text would not be enough.
    QTest::newRow("root spelled otherwise") << "/tmp/.." << false;
    QTest::newRow("home") << QDir::homePath() << false;
    QTest::newRow("missing") << tmp.filePath("courses/none") << false;
    QTest::newRow("data directory") << data << false;
    QTest::newRow("data directory with slash") << data + "/" << false;
    // "share" holds the data directory, so removing it would take that along. The reverse is
    // allowed: a course folder inside the data directory is removable.
    QTest::newRow("a parent of it") << tmp.filePath("share") << false;
    QTest::newRow("a link to it") << tmp.filePath("alias") << false;
    QTest::newRow("course folder") << tmp.filePath("courses/c1") << true;
    QTest::newRow("course folder inside the data directory") << data + "/course" << true;
  }
  void guards() {
    QFETCH(QString, path);
    QFETCH(bool, removable);
    // Some rows name the root and the home folder, so this test just asks the guard and never
    // calls Remove.
    QCOMPARE(CourseFolder::Removable(path, data), removable);
  }

  // The data directory's own files survive a course whose path points at it.
  void dataDirectoryKeepsItsFiles() {
    Touch(data + "/kv5.db");
    // The name has the form of a cache file that Remove deletes elsewhere, so it survives here
    // because of the guard and not because of its name.
    Touch(data + "/0123456789abcdef01234567.kivo");
    QVERIFY(!CourseFolder::Remove(data, data, {}));
    QVERIFY(QFile::exists(data + "/kv5.db"));
    QVERIFY(QFile::exists(data + "/0123456789abcdef01234567.kivo"));
  }

  void removesOnlyThePlayersFiles() {
    const QString dir = tmp.filePath("courses/c2");
    QVERIFY(QDir().mkpath(dir + "/data"));
    Touch(dir + "/0123456789abcdef01234567.kivo");
    Touch(dir + "/0123456789abcdef01234567L.kivo");
    Touch(dir + "/data/cover.png");
    // Image names are given relative to the course's "data" folder. Once both cache files and the
    // picture are gone, the empty folders go too.
    QVERIFY(CourseFolder::Remove(dir, data, {"cover.png"}));
    QVERIFY(!QFileInfo::exists(dir));

    // A folder the user chose that also holds their own things keeps them.
    const QString mixed = tmp.filePath("courses/c3");
    QVERIFY(QDir().mkpath(mixed + "/data"));
    Touch(mixed + "/0123456789abcdef01234567.kivo");
    Touch(mixed + "/holiday.mp4");
    // Has the cache extension but not the 24 hex digits, so the extension alone must not be enough
    // to delete a file.
    Touch(mixed + "/notes.kivo");
    Touch(mixed + "/data/cover.png");
    // Succeeds although the folder stays, so a true result does not mean that the folder is gone.
    QVERIFY(CourseFolder::Remove(mixed, data, {"cover.png"}));
    QVERIFY(!QFile::exists(mixed + "/0123456789abcdef01234567.kivo"));
    QVERIFY(!QFileInfo::exists(mixed + "/data"));
    QVERIFY(QFile::exists(mixed + "/holiday.mp4"));
    QVERIFY(QFile::exists(mixed + "/notes.kivo"));
  }

  // Of "data", only the images the course's description names go: a folder the user chose may
  // have a "data" of its own, and a name from the network reaches nothing outside it.
  void dataKeepsUnnamedFiles_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("every file named") << QStringList{"data/cover.png", "data/a.png"}
                                      << QStringList{"cover.png", "a.png"} << QStringList{};
    QTest::newRow("a file of the user's")
        << QStringList{"data/cover.png", "data/report.odt"} << QStringList{"cover.png"}
        << QStringList{"data/report.odt"};
    QTest::newRow("nothing named")
        << QStringList{"data/cover.png"} << QStringList{} << QStringList{"data/cover.png"};
    // "../notes.txt" would reach a real file outside "data", and "/x.png" could be joined to one
    // inside it. Names with a path, dots alone or nothing in them are skipped, so both files stay.
    QTest::newRow("names that are not plain")
        << QStringList{"data/x.png", "notes.txt"}
        << QStringList{"../notes.txt", "", ".", "..", "sub/x.png", "/x.png"}
        << QStringList{"data/x.png", "notes.txt"};
    QTest::newRow("named but missing") << QStringList{"data/report.odt"} << QStringList{"gone.png"}
                                       << QStringList{"data/report.odt"};
  }
  void dataKeepsUnnamedFiles() {
    QFETCH(QStringList, files);
    QFETCH(QStringList, named);
    QFETCH(QStringList, left);
    // A new folder for each data row, so what one row leaves behind cannot show up in the next.
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("data")));
    for (const QString& f : files) Touch(dir.filePath(f));
    // Present in every row and in none of the expected lists, so each run also shows that the
    // cache file goes even when no picture is named.
    Touch(dir.filePath("0123456789abcdef01234567.kivo"));
    CourseFolder::Remove(dir.path(), data, named);
    QStringList found;
    // Lists files and not folders, so an empty folder left behind would go unnoticed here; the
    // last check looks for that.
    QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) found << QDir(dir.path()).relativeFilePath(it.next());
    // Directory iteration has no fixed order, so the expected lists must be written in sorted
    // order.
    found.sort();
    QCOMPARE(found, left);
    // The folders go with their last file and stay while anything else is in them.
    QCOMPARE(QFileInfo::exists(dir.path()), !left.isEmpty());
  }
};

// No GUI application is needed, since just files and paths are touched.
QTEST_GUILESS_MAIN(TestFolder)
#include "tst_folder.moc"
