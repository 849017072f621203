// Adding a course by its enrolment code through the service stand-in: what a good code stores,
// what a second add keeps, and that a refused or hostile answer stores nothing anywhere.
#include "support/Stand.h"
#include "support/TestEnv.h"

#include "library/Enrolment.h"
#include "library/FolderName.h"
#include "service/Enrol.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

namespace {

// Twelve bytes, so 24 hex digits as text; the hostile rows shorten or spoil that text.
const QByteArray kLid = QByteArray::fromHex("e1e2e3e4e5e6e7e8e9eaebec");
const QByteArray kCidA = QByteArray::fromHex("a00000000000000000000001");
const QByteArray kCidB = QByteArray::fromHex("b00000000000000000000002");

// A failed query gives -1, so it can't pass for an empty table in the checks that expect 0. The
// table name is joined into the text because SQL can't bind a name.
int Count(const QString& table) {
  QSqlQuery q("SELECT count(*) FROM " + table);
  return q.next() ? q.value(0).toInt() : -1;
}

struct Row {
  QString name, path;
  qint64 last;
};

// The highest last comes first, and the tests index the rows by that order: Algebra must come out
// before Biology although its stamp in the store is lower (3 against 4).
QList<Row> Courses() {
  QList<Row> rows;
  QSqlQuery q("SELECT info, path, last FROM courses ORDER BY last DESC");
  while (q.next())
    rows << Row{QJsonDocument::fromJson(q.value(0).toByteArray())["name"].toString(),
                q.value(1).toString(), q.value(2).toLongLong()};
  return rows;
}

// Hidden and System are asked for so that dot files and broken links count as leftovers too.
QStringList Tree(const QString& dir) {
  QStringList out;
  QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) out << it.next();
  return out;
}

}  // namespace

class TstEnrol : public QObject {
  Q_OBJECT

  TestEnv env;
  Stand stand;
  QTemporaryDir home;
  QNetworkAccessManager nam;

  // Nothing creates this folder beforehand, and Clear removes its parent, so a good add has to
  // make the whole path.
  QString Location() const { return home.filePath("Videos/Orvane"); }

  // Sends code and returns what the request ended with.
  QString Add(const QString& code) {
    // The spy is connected before Start, so a Done sent from within Start is caught as well.
    Enrol enrol(&nam, nullptr);
    QSignalSpy done(&enrol, &Enrol::Done);
    enrol.Start(code, QDir(Location()));
    // wait() counts only signals that come after its own start and is false for an earlier one,
    // hence the second test. A time-out returns words because an empty text means success.
    if (!done.wait(20000) && done.isEmpty()) return "no answer";
    return done.first().first().toString();
  }

  void Clear() {
    QSqlQuery("DELETE FROM courses").exec();
    QSqlQuery("DELETE FROM licenses").exec();
    // The parent Videos goes too, not just Orvane: hostile() expects home to be completely empty.
    QDir(home.filePath("Videos")).removeRecursively();
  }

private slots:
  void initTestCase() {
    QVERIFY(env.Open());
    QVERIFY2(stand.Up(), qPrintable(stand->Error()));
    svc::Content& content = stand->Store();
    // The object given here comes back as the user column, which goodCode compares byte for byte.
    QVERIFY(content.AddEnrolment(kLid, "secret key", QJsonObject{{"exams", QJsonArray()}}));
    QVERIFY(content.AddCourse(kLid, kCidA, {{"name", "Algebra"}, {"desc", "Numbers"}}, {}, 3));
    // The slash makes the folder name differ from the course name, so the two can be checked
    // apart.
    QVERIFY(content.AddCourse(kLid, kCidB, {{"name", "Biology / Part 1"}}, {}, 4));
    QVERIFY(content.AddCode(kLid, "ABCD-1234"));
  }

  void init() {
    stand->ClearFaults();
    stand->ClearLog();
    Clear();
  }

  void goodCode() {
    QCOMPARE(Add("  ABCD-1234\n"), QString());
    const QList<svc::Request> posts = stand.Requests("POST", "/");
    QCOMPARE(posts.size(), 1);
    // The literal is split because a hex escape takes all the hex digits that follow: written in
    // one piece, \x02 would swallow the A, B, C and D of the code. The blanks and the line break
    // around the code are gone.
    QCOMPARE(posts[0].body, QByteArray("\x14\x02" "ABCD-1234"));
    QCOMPARE(posts[0].Header("Content-Type"), QByteArray("application/octet-stream"));

    QSqlQuery q("SELECT lid, key, user FROM licenses");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toByteArray(), kLid);
    QCOMPARE(q.value(1).toByteArray(), QByteArray("secret key"));
    QCOMPARE(q.value(2).toByteArray(), QByteArray(R"({"exams":[]})"));
    const QList<Row> rows = Courses();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].name, QString("Algebra"));
    QCOMPARE(rows[1].name, QString("Biology / Part 1"));
    QCOMPARE(rows[0].path, QDir(Location()).absoluteFilePath("Algebra"));
    // The stored name keeps its slash, while the folder has "Biology Part 1" and stays one level
    // deep.
    QCOMPARE(rows[1].path, QDir(Location()).absoluteFilePath("Biology Part 1"));
    for (const Row& r : rows) QVERIFY(QFileInfo(r.path).isDir());
    // Never synchronised: the first opening asks with stamp 0.
    QSqlQuery s("SELECT count(*) FROM courses WHERE sync=0");
    QVERIFY(s.next());
    QCOMPARE(s.value(0).toInt(), 2);
  }

  // The second add renews names and keeps folders, progress and the key.
  void twice() {
    QCOMPARE(Add("ABCD-1234"), QString());
    // Progress that differs from the service's empty exams list, so overwriting it would show.
    QSqlQuery("UPDATE licenses SET user='{\"exams\":[\"ff\"]}'").exec();
    QSqlQuery q;
    q.prepare("UPDATE courses SET path=? WHERE cid=?");
    // This folder is never created: the path has to survive the second add by its row alone.
    q.addBindValue(home.filePath("moved"));
    q.addBindValue(kCidA);
    QVERIFY(q.exec());
    QVERIFY(stand->Store().AddCourse(kLid, kCidA, {{"name", "Algebra II"}}, {}, 5));

    QCOMPARE(Add("ABCD-1234"), QString());
    QCOMPARE(Count("licenses"), 1);
    QSqlQuery u("SELECT user FROM licenses");
    QVERIFY(u.next());
    QCOMPARE(u.value(0).toByteArray(), QByteArray(R"({"exams":["ff"]})"));
    const QList<Row> rows = Courses();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].name, QString("Algebra II"));
    QCOMPARE(rows[0].path, home.filePath("moved"));
    // The store is shared with the other tests, which expect the first name.
    QVERIFY(stand->Store().AddCourse(kLid, kCidA, {{"name", "Algebra"}, {"desc", "Numbers"}}, {},
                                     3));
  }

  // The status picks the case: 0 sends a wrong code with no fault, a positive value is answered as
  // that HTTP status, and -1 resets the connection.
  void refused_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("words");
    QTest::newRow("unknown code") << 0 << "does not know this code";
    QTest::newRow("500") << 500 << "refused the code (error 500)";
    // A redirect is reported as an error and not followed.
    QTest::newRow("302") << 302 << "refused the code (error 302)";
    QTest::newRow("reset") << -1 << "could not be reached";
  }

  void refused() {
    QFETCH(int, status);
    QFETCH(QString, words);
    if (status) {
      svc::Fault f;
      f.status = status > 0 ? status : 0;
      f.reset = status < 0;
      // A cut of 0 ends the answer before its first byte; -1 means no cut.
      f.cut = status < 0 ? 0 : -1;
      stand->AddFault(QUrl(ORVANE_API_BASE).host(), "/", f);
    }
    const QString error = Add(status ? "ABCD-1234" : "WRONG-0000");
    QVERIFY2(error.contains(words), qPrintable(error));
    // The message must not repeat the code that was typed.
    QVERIFY(!error.contains("ABCD") && !error.contains("WRONG"));
    QCOMPARE(Count("licenses"), 0);
    QCOMPARE(Count("courses"), 0);
  }

  void hostile_data() {
    const QString lid = kLid.toHex(), a = kCidA.toHex();
    // Both values go into one arg() call, so a percent sign inside the first can't be taken for a
    // place marker.
    auto answer = [&](const QString& lidText, const QString& courses) {
      return QString(R"({"lid":"%1","key":"k","courses":%2})").arg(lidText, courses).toUtf8();
    };
    // A valid list, so that the rows using it have their fault elsewhere.
    const QString good = QString(R"([{"cid":"%1","info":{"name":"A"}}])").arg(a);
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("not json") << QByteArray("<html>");
    QTest::newRow("array") << QByteArray("[]");
    QTest::newRow("short lid") << answer(lid.left(22), good);
    // Still 24 characters long, so a check of the text's length alone would let it through;
    // fromHex skips the two z and yields 11 bytes.
    QTest::newRow("lid not hex") << answer("zz" + lid.mid(2), good);
    QTest::newRow("lid number") << QString(R"({"lid":5,"key":"k","courses":%1})").arg(good).toUtf8();
    QTest::newRow("key number") << QString(R"({"lid":"%1","key":5,"courses":%2})").arg(lid, good).toUtf8();
    QTest::newRow("no courses") << answer(lid, "[]");
    QTest::newRow("courses object") << answer(lid, "{}");
    QTest::newRow("user text")
        << QString(R"({"lid":"%1","key":"k","user":"x","courses":%2})").arg(lid, good).toUtf8();
    QTest::newRow("cid short") << answer(lid, R"([{"cid":"a0","info":{"name":"A"}}])");
    QTest::newRow("name number")
        << answer(lid, QString(R"([{"cid":"%1","info":{"name":5}}])").arg(a));
    QTest::newRow("no name") << answer(lid, QString(R"([{"cid":"%1","info":{}}])").arg(a));
    QTest::newRow("same cid twice")
        << answer(lid, QString(R"([{"cid":"%1","info":{"name":"A"}},{"cid":"%1","info":{"name":"B"}}])")
                           .arg(a));
    // 10 << 20 is 10485760 letters, far past the 4 MB that the refusal of an oversized answer
    // names.
    QTest::newRow("10 MB name")
        << answer(lid, QString(R"([{"cid":"%1","info":{"name":"%2"}}])")
                           .arg(a, QString(10 << 20, 'n')));
    // The first course is valid: storing courses while reading them would leave it behind.
    QTest::newRow("good, then bad")
        << answer(lid, QString(R"([{"cid":"%1","info":{"name":"A"}},{"cid":"%2","info":[]}])")
                           .arg(a, QString(kCidB.toHex())));
  }

  // Refused whole, with nothing stored in the library or on disk.
  void hostile() {
    QFETCH(QByteArray, body);
    svc::Fault f;
    f.status = 200;
    f.body = body;
    stand->AddFault(QUrl(ORVANE_API_BASE).host(), "/", f);
    const QString error = Add("ABCD-1234");
    QVERIFY(!error.isEmpty());
    QCOMPARE(Count("licenses"), 0);
    QCOMPARE(Count("courses"), 0);
    // Even an empty Videos folder would fail this, so the answer has to be checked before any
    // folder is made.
    QCOMPARE(Tree(home.path()), QStringList());
  }

  // Course names are only names: whatever they hold, each course gets one folder of its own
  // directly inside the location.
  void names_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain") << "Algebra" << "Algebra";
    QTest::newRow("parent") << ".." << "Course";
    QTest::newRow("dot") << "." << "Course";
    // Slashes turn into spaces and leading dots and blanks go; a name with nothing left becomes
    // "Course", as for "..".
    QTest::newRow("climb") << "../../etc/passwd" << "etc passwd";
    QTest::newRow("absolute") << "/tmp/x" << "tmp x";
    QTest::newRow("hidden") << ".config" << "config";
    // Control characters and the right-to-left mark U+200F vanish without leaving a space, unlike
    // a slash.
    QTest::newRow("controls") << QString("a\nb\tc\x01") + QChar(0x200f) << "abc";
    QTest::newRow("backslash") << "a\\b" << "a b";
    QTest::newRow("blank") << "   " << "Course";
    QTest::newRow("farsi") << QString::fromUtf8("ریاضی ۱") << QString::fromUtf8("ریاضی ۱");
  }

  void names() {
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QCOMPARE(FolderName::Safe(name), folder);
  }

  void longAndClashingNames() {
    // This letter takes two bytes in UTF-8, so 1000 of them are 2000 bytes: the limit is in bytes,
    // not characters.
    const QString safe = FolderName::Safe(QString(1000, QChar(0x0631)));
    QVERIFY(safe.toUtf8().size() <= FolderName::kMaxBytes);
    // Longer than the fallback "Course", so the name was shortened and not replaced.
    QVERIFY(safe.size() > 10);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("Algebra"));
    QCOMPARE(FolderName::Unique(QDir(dir.path()), "Algebra", {}), QString("Algebra (2)"));
    // The folder on disk rules out "Algebra", and the list rules out "Algebra (2)" although its
    // case differs, which leaves (3).
    QCOMPARE(FolderName::Unique(QDir(dir.path()), "Algebra", {"algebra (2)"}),
             QString("Algebra (3)"));
  }
};

QTEST_MAIN(TstEnrol)
#include "tst_enrol.moc"
