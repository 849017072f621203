/*
 * Runs the functions that turn a stored course description into numbered entries, times,
 * identifiers and label markup, mostly from tables of input and expected result. Nothing is kept
 * between tests: each passes JSON or text in and compares what comes back, so their order does not
 * matter. Layout entries refer to their segment and prerequisite by position in the same list, and
 * a helper turns these into names so that a whole course compares as a list of strings. The markup
 * tests also pass one text through several functions, because the label builders have to filter it
 * themselves.
 */
#include "library/Format.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// Bad JSON gives an empty array, so a typing slip in a table appears as missing entries.
QJsonArray Items(const char* json) {
  return QJsonDocument::fromJson(json).array();
}

// "number:name:segment-name:preq-name" per entry, for compact comparisons.
QStringList Describe(const QVector<Format::Entry>& entries) {
  QStringList out;
  for (const auto& e : entries) {
    // segment and preq are positions in this same list, and a negative value means none, written
    // "-".
    QString seg = e.segment >= 0 ? entries[e.segment].item.value("name").toString() : "-";
    QString preq = e.preq >= 0 ? entries[e.preq].item.value("name").toString() : "-";
    // The three names go in with a single call, so a name that itself contained "%3" would not be
    // filled in by a later one.
    out << QString("%1:%2:%3:%4").arg(e.number).arg(e.item.value("name").toString(), seg, preq);
  }
  return out;
}

}  // namespace

class TestFormat : public QObject {
  Q_OBJECT

private slots:
  void layout_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("empty") << QByteArray("[]") << QStringList();
    // Traced: "a" is 1 and "b" is 2, the hidden text takes none, and the unknown type uses up 3
    // without an entry. "c" is 4, as a list of zero hosts still counts as hosts, while the empty
    // list drops its video without a number. "d" is 5, since stat 2 is visible too. Segments carry
    // 0.
    QTest::newRow("numbers across segments; hidden take none, unknown take one")
        << QByteArray(R"([
          {"type":"vid","name":"a","stat":1,"cdn":[1,0]},
          {"type":"seg","name":"S1","stat":1},
          {"type":"txt","name":"b","stat":1},
          {"type":"txt","name":"hidden","stat":0},
          {"type":"zip","name":"unknown","stat":1},
          {"type":"seg","name":"S2","stat":1},
          {"type":"aud","name":"c","stat":1,"cdn":[0,0]},
          {"type":"vid","name":"no hosts","stat":1,"cdn":[]},
          {"type":"dls","name":"d","stat":2}])")
        << QStringList({"1:a:-:-", "0:S1:-:-", "2:b:S1:-", "0:S2:-:-", "4:c:S2:-", "5:d:S2:-"});
    // A hidden segment does not end the one before it, so "b" belongs to S1 and is not left
    // without a segment.
    QTest::newRow("hidden segment joins the previous one")
        << QByteArray(R"([
          {"type":"seg","name":"S1","stat":1},
          {"type":"txt","name":"a","stat":1},
          {"type":"seg","name":"S2","stat":0},
          {"type":"txt","name":"b","stat":1}])")
        << QStringList({"0:S1:-:-", "1:a:S1:-", "2:b:S1:-"});
    // An exam with preq 0 does not take over: E3, coming after E2, still waits for E1. E3 has preq
    // 1, so "c" waits for E3 alone.
    QTest::newRow("prerequisite chain across segments")
        << QByteArray(R"([
          {"type":"txt","name":"a","stat":1},
          {"type":"exm","name":"E1","stat":1,"exam":{"preq":1}},
          {"type":"seg","name":"S","stat":1},
          {"type":"txt","name":"b","stat":1},
          {"type":"exm","name":"E2","stat":1,"exam":{"preq":0}},
          {"type":"exm","name":"E3","stat":1,"exam":{"preq":1}},
          {"type":"txt","name":"c","stat":1}])")
        << QStringList({"1:a:-:-", "2:E1:-:-", "0:S:-:-", "3:b:S:E1", "4:E2:S:E1", "5:E3:S:E1",
                        "6:c:S:E3"});
  }
  void layout() {
    QFETCH(QByteArray, json);
    QFETCH(QStringList, entries);
    QCOMPARE(Describe(Format::Layout(Items(json))), entries);
  }

  void time_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("45") << 45 << "0:45";
    QTest::newRow("330") << 330 << "5:30";
    QTest::newRow("900") << 900 << "15:00";
    // 3723 is 3600 + 120 + 3. With hours in front the minutes are padded to two digits, while
    // below an hour they are not, as in 5:30.
    QTest::newRow("3723") << 3723 << "1:02:03";
    QTest::newRow("36000") << 36000 << "10:00:00";
    // The last value that is shown; from 86400 on the text is empty.
    QTest::newRow("just under a day") << 86399 << "23:59:59";
    QTest::newRow("a day") << 86400 << "";
    // INT_MAX is what Seconds gives for an absurd duration, so a clamped value ends up showing no
    // time.
    QTest::newRow("huge") << INT_MAX << "";
  }
  void time() {
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(Format::Time(seconds), text);
  }

  void seconds_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("seconds");
    // Units depend on the type: milliseconds for video, cut and not rounded, so 61999 gives 61;
    // minutes for texts, files and exams.
    QTest::newRow("video ms truncated") << QByteArray(R"({"type":"vid","time":61999})") << 61;
    QTest::newRow("text minutes") << QByteArray(R"({"type":"txt","time":3})") << 180;
    QTest::newRow("files minutes") << QByteArray(R"({"type":"dls","time":2})") << 120;
    QTest::newRow("exam minutes") << QByteArray(R"({"type":"exm","exam":{"time":20}})") << 1200;
    QTest::newRow("no time") << QByteArray(R"({"type":"aud"})") << 0;
    // 99999999999 minutes fit in 64 bits, but times 60 they are far above an int, so the result
    // stops at INT_MAX.
    QTest::newRow("absurd minutes clamp")
        << QByteArray(R"({"type":"txt","time":99999999999})") << INT_MAX;
    // Beyond 64 bits: the minutes are bounded before they are multiplied.
    QTest::newRow("minutes past 64 bits") << QByteArray(R"({"type":"txt","time":1e300})") << 0;
    // A value outside the 64-bit range counts as 0 in either direction, unlike the clamped case
    // above, and no negative duration comes out.
    QTest::newRow("exam minutes past 64 bits")
        << QByteArray(R"({"type":"exm","exam":{"time":-1e300}})") << 0;
  }
  void seconds() {
    QFETCH(QByteArray, json);
    QFETCH(int, seconds);
    QCOMPARE(Format::Seconds(QJsonDocument::fromJson(json).object()), seconds);
  }

  void identifiers() {
    // Upper and lower case digits give the same 12 bytes, so identifiers can be compared as bytes.
    QCOMPARE(Format::Id("0123456789abcdefABCDEF00"),
             QByteArray::fromHex("0123456789abcdefabcdef00"));
    // Characters that are not hex digits are skipped: "01-23" gives the two bytes 01 and 23 and
    // not an empty identifier.
    QCOMPARE(Format::Id("01-23").toHex(), QByteArray("0123"));
  }

  void visibleText_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("visible");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("empty paragraph with a space") << "<p> </p>" << false;
    // Non-breaking spaces, line breaks and tabs are blank as well, so a description made of them
    // counts as empty.
    QTest::newRow("breaks and nbsp") << "<p>&nbsp;<br/>\t</p>" << false;
    // A picture is something to see even with no words beside it.
    QTest::newRow("image only") << "<img src='x.png'>" << true;
    QTest::newRow("word") << "<p><b>Hi</b></p>" << true;
  }
  void visibleText() {
    QFETCH(QString, html);
    QFETCH(bool, visible);
    QCOMPARE(Format::HasText(html), visible);
  }

  void markup() {
    QCOMPARE(Format::ContentDesc("d", true),
             QString("<style>a {color: #FF0}</style><div style='line-height: 1.1;'>\u200Ed</div>"));
    // A segment's text gets the same style but no direction mark.
    QCOMPARE(Format::SegmentDesc("d"),
             QString("<style>a {color: #FF0}</style><div style='line-height: 1.1;'>d</div>"));
    // With false the course text starts with U+200F, the right-to-left mark, and here no link
    // colour is set.
    QCOMPARE(Format::CourseDesc("d", false),
             QString("<div style='line-height: 1.1;'>\u200Fd</div>"));
    // Just the "/img/" prefix is exchanged for the folder; the file name stays as it was.
    QCOMPARE(Format::Images("<img src='/img/a.png'>", "/c/data"),
             QString("<img src='/c/data/a.png'>"));
  }

  // A label reads every picture, background and style sheet its markup names, local files and
  // devices too: such markup is shown as its text. Markup that names nothing stays as it is.
  void inert_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("inert");
    QTest::newRow("link and bold") << "<p>see <a href='https://orvane.test/'>x</a> <b>y</b></p>"
                                   << false;
    // Escaped markup is already text and names nothing to read, so it must come back unchanged and
    // not be escaped again.
    QTest::newRow("markup as text") << "<p>&lt;img src='/etc/passwd'&gt; x</p>" << false;
    QTest::newRow("file picture") << "<p><img src='file:///etc/passwd'>x</p>" << true;
    // Without quotes, and a device that never ends: the filter has to cope with both.
    QTest::newRow("path picture") << "<img src=/dev/zero>x" << true;
    // Any picture tag counts, even one that names no source.
    QTest::newRow("picture without address") << "<img>x" << true;
    QTest::newRow("table background") << "<table background='/etc/hosts'><tr><td>x</td></tr></table>"
                                      << true;
    QTest::newRow("style background")
        << "<p style=\"background-image: url('/etc/hosts')\">x</p>" << true;
    QTest::newRow("style sheet link")
        << "<link rel='stylesheet' type='text/css' href='/etc/hosts'/><p>x</p>" << true;
    QTest::newRow("body background") << "<body background='/etc/hosts'>x</body>" << true;
    QTest::newRow("cell background") << "<table><tr><td background='/etc/hosts'>x</td></tr></table>"
                                     << true;
    QTest::newRow("style sheet import") << "<style>@import url('/etc/hosts');</style><p>x</p>"
                                        << true;
  }
  void inert() {
    QFETCH(QString, html);
    QFETCH(bool, inert);
    const QString shown = Format::Inert(html);
    // Harmless markup must come back character for character. The checks below are for replaced
    // text, where a "<" would be wrong.
    if (!inert) {
      QCOMPARE(shown, html);
      return;
    }
    // Works on a copy, because remove() changes the string it is called on. Line breaks may remain
    // as tags; another "<" would mean that markup got through.
    QVERIFY(!QString(shown).remove("<br>").contains('<'));
    // The words must survive, so dropping the whole description would not pass.
    QVERIFY(shown.contains('x'));
    // The labels' own markup goes the same way.
    QVERIFY(!Format::ContentDesc(html, true).contains("/etc/"));
    QVERIFY(!Format::SegmentDesc(html).contains("/etc/"));
    QVERIFY(!Format::CourseDesc(html, true).contains("/etc/"));
  }

  void links_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https") << "https://orvane.test/a?b=1" << true;
    // QUrl turns the scheme into lower case, so capitals do not matter.
    QTest::newRow("http upper-case scheme") << "HTTP://orvane.test/" << true;
    QTest::newRow("mailto") << "mailto:help@orvane.test" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("relative path") << "/home/user/x" << false;
    QTest::newRow("custom handler") << "vscode://open?x" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    // A web scheme is not enough: with a single slash the rest is a path and the host is empty, so
    // the link is refused. In the same way "mailto:" needs an address after it.
    QTest::newRow("http without host") << "http:/etc/passwd" << false;
    QTest::newRow("empty mailto") << "mailto:" << false;
  }
  void links() {
    QFETCH(QString, url);
    QFETCH(bool, opens);
    QCOMPARE(Format::Linkable(QUrl(url)), opens);
  }

  void passedExams() {
    QJsonObject progress = QJsonDocument::fromJson(R"({"exams":["aa","bb"]})").object();
    QVERIFY(Format::Passed(progress, "bb"));
    QVERIFY(!Format::Passed(progress, "cc"));
    // A record without an "exams" list means that nothing has been passed, which is the state of a
    // new course.
    QVERIFY(!Format::Passed(QJsonObject(), "aa"));
  }
};

// Rich text takes its link colours and fonts from the GUI application (no window is made).
QTEST_MAIN(TestFormat)
#include "tst_format.moc"
