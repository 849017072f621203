// The course view built from stored descriptions: rows, segments, marking, search, media menu
// and description links. The page stands alone here; the side panel test opens it from the list.
#include "support/Desktop.h"
#include "support/Dialogs.h"
#include "support/Markup.h"
#include "support/TestEnv.h"
#include "library/SCourse.h"
#include "library/WExam.h"
#include "library/WMedia.h"
#include "library/WSegHead.h"
#include "library/WSegment.h"
#include "library/WText.h"
#include "window/Icon.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGraphicsOpacityEffect>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Malformed JSON parses to a null document whose array is empty, so a slip in a test's JSON shows
// up as a course with no rows and not as a parse error.
QJsonArray Items(const QByteArray& json) {
  return QJsonDocument::fromJson(json).array();
}

// Needs a child label whose object name is "name"; a segment is read through its own name field
// instead. A leading U+200E (left-to-right mark) is cut off, so tests compare the text a reader
// sees.
QString Name(QWidget* w) {
  QString t = w->findChild<QLabel*>("name")->text();
  return t.startsWith(QChar(0x200E)) ? t.mid(1) : t;
}

// The rows of the view in order: "[S]" a segment, "S/3. x" a content of segment S.
QStringList Describe(SCourse* page) {
  // Walks direct children in the order they were added, so the result is the build order, and
  // hidden widgets are listed as well. A segment's contents are children of its body and not of
  // the page content, which is why the inner loop is needed to reach them.
  QStringList out;
  for (QObject* o : page->content->children()) {
    if (auto* s = qobject_cast<WSegment*>(o)) {
      out << "[" + s->name + "]";
      for (QObject* c : s->body->children())
        if (auto* row = qobject_cast<WContent*>(c)) out << s->name + "/" + Name(row);
    } else if (auto* row = qobject_cast<WContent*>(o)) {
      out << Name(row);
    }
  }
  return out;
}

// Returns the first match at any depth, or null. A segment must match in exact case, while a row
// is compared through its lower-case lname, so "Quiz" and "quiz" both find the same row. The
// compile-time branch means lname is asked of row types alone. T may be WContent to find a row of
// whatever kind.
template <class T>
T* Find(SCourse* page, const QString& name) {
  for (T* w : page->content->findChildren<T*>())
    if constexpr (std::is_same_v<T, WSegment>) {
      if (w->name == name) return w;
    } else if (w->lname == name.toLower()) {
      return w;
    }
  return nullptr;
}

}  // namespace

// One page, one environment and one folder serve all the tests, so a test must remove or reset
// what it leaves in them. The page is declared last and is therefore destroyed first, while the
// folder and the environment still exist.
class TestCourse : public QObject {
  Q_OBJECT

  TestEnv env;
  QTemporaryDir folder;
  std::unique_ptr<SCourse> page;

  // Replaces whatever course the page held before; the tests count on no rows being left from the
  // previous call. Without a progress argument the record is an empty object, so no exam is
  // passed.
  void Build(const QByteArray& items, const QByteArray& progress = "{}") {
    page->Course(QDir(folder.path()), QJsonObject{{"name", "Course"}}, Items(items),
                 QJsonDocument::fromJson(progress).object());
  }

private slots:
  // Runs once before the tests, and if the check in it fails Qt Test runs none of them. The page
  // is made last, when the frame, the environment and the icons are in place.
  void initTestCase() {
    Main::Frame(*qobject_cast<QApplication*>(qApp));
    QVERIFY(env.Open());
    Icon::Fill();
    page = std::make_unique<SCourse>(nullptr);
    page->resize(350, 600);
  }

  // A course name from the service is shown as written, never as markup.
  void plainTitle_data() { Markup::Rows(); }
  // Takes its rows from Markup::Rows, which supplies the "name" column. The empty item list and
  // progress record leave just the title to look at.
  void plainTitle() {
    QFETCH(QString, name);
    Markup markup;
    page->Course(QDir(folder.path()), QJsonObject{{"name", name}}, {}, {});
    // text() gives back the stored string however the label draws it, so this comparison cannot
    // tell literal text from rendered markup. The check after it covers the drawing.
    QCOMPARE(page->title->text(), name);
    QVERIFY(Markup::Literal(page->title));
  }

  // Segment and content names from the service as tool tips: shown as written, never as
  // markup (a tool tip takes text that looks like markup as rich text).
  void plainTips_data() { Markup::Rows(); }
  void plainTips() {
    QFETCH(QString, name);
    Markup markup;
    // Built as objects and then serialised, so that quotes or backslashes in a name are escaped;
    // pasting the name into a JSON string could break the parse.
    QJsonArray items{QJsonObject{{"type", "seg"}, {"name", name}, {"stat", 1}},
                     QJsonObject{{"type", "txt"}, {"name", name}, {"stat", 1}}};
    Build(QJsonDocument(items).toJson());
    // Counts the tips that were checked. Without it the loop would pass even if no label had a
    // tool tip.
    int tips = 0;
    for (QLabel* label : page->content->findChildren<QLabel*>()) {
      if (label->toolTip().isEmpty()) continue;
      ++tips;
      // As a tool tip shows it, the format decided by Qt: one line (no picture read).
      QLabel shown(label->toolTip());
      // A break, a paragraph or a picture that took effect would make the label taller than one
      // line of text. The limit of two font heights leaves room for margins.
      QVERIFY2(shown.sizeHint().height() < 2 * shown.fontMetrics().height(),
               qPrintable(label->toolTip()));
      // The tip may hold the name in escaped form, so what is compared is the text as displayed
      // and not the raw string.
      QCOMPARE(Markup::Shown(label->toolTip()), name);
    }
    // One tip for the segment and one for the text row.
    QCOMPARE(tips, 2);
  }

  void layout_data() {
    QTest::addColumn<QByteArray>("items");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("empty course") << QByteArray("[]") << QStringList();
    // Traced: "top" is 1 and "v" is 2. The video without hosts and the item with stat 0 take no
    // number. The unknown type takes 3 but gets no row. S2 is hidden, so "a" falls to S1 as 4.
    // Numbers run on through S3, giving "e" 5 and "d" 6. Segments have no number.
    QTest::newRow("visibility and numbering")
        << QByteArray(R"([
        {"type":"txt","name":"top","stat":1},
        {"type":"seg","name":"S1","stat":1},
        {"type":"vid","name":"v","stat":1,"cdn":[0,0]},
        {"type":"vid","name":"no hosts","stat":1,"cdn":[]},
        {"type":"txt","name":"off","stat":0},
        {"type":"zip","name":"unknown","stat":1},
        {"type":"seg","name":"S2","stat":0},
        {"type":"aud","name":"a","stat":1,"cdn":[1]},
        {"type":"seg","name":"S3","stat":1},
        {"type":"exm","name":"e","stat":1},
        {"type":"dls","name":"d","stat":1}])")
        << QStringList({"1. top", "[S1]", "S1/2. v", "S1/4. a", "[S3]", "S3/5. e", "S3/6. d"});
  }
  void layout() {
    QFETCH(QByteArray, items);
    QFETCH(QStringList, rows);
    Build(items);
    // Nothing in this class calls show(), so building a course has to show the page by itself.
    QVERIFY(page->isVisible());
    QCOMPARE(page->title->text(), QString("Course"));
    QCOMPARE(Describe(page.get()), rows);
    // Segments start collapsed. isHidden() reads the body's own flag; a test for not visible would
    // also pass if some parent were hidden.
    for (WSegment* s : page->content->findChildren<WSegment*>()) {
      QVERIFY(!s->expanded);
      QVERIFY(s->body->isHidden());
    }
  }

  void rows() {
    Build(R"([
      {"type":"vid","name":"Clip","stat":1,"cdn":[3,1],"time":330999,"size":[3221225472,1000],
       "_id":"0123456789ABCDEF01234567","img":"c.png","desc":"<p> </p>",
       "items":[{"name":"Start","time":0},{"name":"Middle","time":90}]},
      {"type":"txt","name":"Read","stat":1,"time":15,"text":"<img src='/img/a.png'>",
       "desc":"<b>About</b>"},
      {"type":"exm","name":"Quiz","stat":1,"items":[{},{}],
       "exam":{"mark":70,"time":20,"wait":5,"preq":1,"online":1}},
      {"type":"aud","name":"Long","stat":1,"cdn":[1],"time":86400000}])");
    // Looked up in lower case, because rows are matched by lname.
    auto* clip = Find<WMedia>(page.get(), "clip");
    QVERIFY(clip);
    // Media time is stored in milliseconds: 330999 is cut to 330 seconds, shown as 5:30 and not
    // rounded up to 5:31.
    QCOMPARE(clip->findChild<QLabel*>("time")->text(), QString("5:30"));
    QVERIFY(!clip->desc);  // nothing visible in the description
    // The 24 hex digits become 12 raw bytes, so the upper case in the description makes no
    // difference.
    QCOMPARE(clip->item.id, QByteArray::fromHex("0123456789abcdef01234567"));
    // 3221225472 is above the signed 32-bit limit of 2147483647, so this fails if a size passes
    // through an int on its way.
    QCOMPARE(clip->item.size[0], Q_INT64_C(3221225472));
    QCOMPARE(clip->item.size[1], Q_INT64_C(1000));
    QCOMPARE(clip->item.cdn[0], 3);
    QCOMPARE(clip->chapters.size(), 2);
    QCOMPARE(clip->chapters[1].title, QString("Middle"));
    // Chapter starts are kept as given, 90 staying 90, unlike the media's own time, which is
    // divided by 1000.
    QCOMPARE(clip->chapters[1].start, 90);
    QVERIFY(!clip->audio);
    QCOMPARE(clip->img, QString("c.png"));

    auto* read = Find<WText>(page.get(), "read");
    // A text's time is in minutes, so 15 becomes 900 seconds.
    QCOMPARE(read->time, 900);
    QCOMPARE(read->findChild<QLabel*>("time")->text(), QString("15:00"));
    // The "/img/" prefix in stored text is replaced by the absolute path of the course's "data"
    // folder, where its pictures are kept.
    QCOMPARE(read->text, "<img src='" + QDir(folder.path()).absoluteFilePath("data") + "/a.png'>");
    QVERIFY(read->desc);
    QVERIFY(read->desc->isHidden());  // only while marked

    auto* quiz = Find<WExam>(page.get(), "quiz");
    QCOMPARE(quiz->type, WContent::EXAM);
    // An exam's 20 minutes come from its "exam" object and not from a time on the item itself.
    QCOMPARE(quiz->findChild<QLabel*>("time")->text(), QString("20:00"));
    QVERIFY(quiz->prerequisite && quiz->online && !quiz->passed);
    QCOMPARE(quiz->mark, 70);
    QCOMPARE(quiz->wait, 5);
    // The count is the length of the "items" array, whatever the entries hold; here both are empty
    // objects.
    QCOMPARE(quiz->count, 2);

    // A day or more shows no time.
    auto* lengthy = Find<WMedia>(page.get(), "long");
    QVERIFY(lengthy->audio);
    QVERIFY(lengthy->findChild<QLabel*>("time")->text().isEmpty());
  }

  // Each item points at the nearest earlier exam with preq set. "a" and E1 have none before them,
  // "b" and E2 point at E1, and "c" points at E2. The segment between E1 and "b" does not break
  // the chain.
  void prerequisites() {
    Build(R"([
      {"type":"txt","name":"a","stat":1},
      {"type":"exm","name":"E1","stat":1,"_id":"aa0000000000000000000001","exam":{"preq":1}},
      {"type":"seg","name":"S","stat":1},
      {"type":"txt","name":"b","stat":1},
      {"type":"exm","name":"E2","stat":1,"_id":"aa0000000000000000000002","exam":{"preq":1}},
      {"type":"txt","name":"c","stat":1}])",
          R"({"exams":["aa0000000000000000000002"]})");
    auto* e1 = Find<WExam>(page.get(), "e1");
    auto* e2 = Find<WExam>(page.get(), "e2");
    QVERIFY(!Find<WContent>(page.get(), "a")->preq);
    QVERIFY(!e1->preq);
    QCOMPARE(Find<WContent>(page.get(), "b")->preq, e1);
    QCOMPARE(e2->preq, e1);
    // The link to E2 is there although E2 is passed. Whether an item has to wait therefore depends
    // on both the link and the exam's passed flag.
    QCOMPARE(Find<WContent>(page.get(), "c")->preq, e2);
    QVERIFY(!e1->passed);
    QVERIFY(e2->passed);  // listed in the progress record: nothing after it waits
  }

  // The steps build on each other: the segment's state after one click is the starting point of
  // the next, so they cannot be reordered.
  void expandAndMark() {
    Build(R"([
      {"type":"seg","name":"S","stat":1},
      {"type":"txt","name":"t","stat":1,"desc":"words"}])");
    auto* seg = Find<WSegment>(page.get(), "S");
    auto* row = Find<WContent>(page.get(), "t");
    auto* head = seg->head;
    // Compared as images because QPixmap has no equality operator.
    const QImage up = Icon::Icons["uw"].toImage(), down = Icon::Icons["dw"].toImage();
    QCOMPARE(head->arrow->pixmap(Qt::ReturnByValue).toImage(), up);

    QTest::mouseClick(head, Qt::LeftButton);
    QVERIFY(seg->expanded);
    QVERIFY(!seg->body->isHidden());
    QCOMPARE(head->arrow->pixmap(Qt::ReturnByValue).toImage(), down);
    // A right click must not toggle: the segment stays open, and the left click that follows
    // closes it.
    QTest::mouseClick(head, Qt::RightButton);
    QVERIFY(seg->expanded);
    QTest::mouseClick(head, Qt::LeftButton);
    QVERIFY(!seg->expanded);
    QVERIFY(seg->body->isHidden());

    // Marking opens the collapsed segment and holds it open.
    row->Mark(true);
    QVERIFY(seg->expanded && seg->held);
    QVERIFY(!seg->body->isHidden());
    QVERIFY(!row->desc->isHidden());
    // The mark is drawn through the row's style sheet, so an empty sheet further down is the sign
    // that it is gone.
    QVERIFY(row->styleSheet().contains("#fa9d25"));
    QCOMPARE(head->effect->opacity(), 0.3);
    // While held, the head ignores the click that would otherwise collapse the segment and hide
    // the marked row.
    QTest::mouseClick(head, Qt::LeftButton);
    QVERIFY(seg->expanded);

    // Unmarking leaves it open but clickable again.
    row->Mark(false);
    QVERIFY(seg->expanded && !seg->held);
    QVERIFY(row->desc->isHidden());
    QVERIFY(row->styleSheet().isEmpty());
    // At rest the opacity is 0.999 and not 1. The fuzzy comparison of doubles is still fine enough
    // to tell the two apart.
    QCOMPARE(head->effect->opacity(), 0.999);
    QTest::mouseClick(head, Qt::LeftButton);
    QVERIFY(!seg->expanded);
  }

  void search_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");
    // Segment names match in exact case, so "intro" finds the second segment and not "Intro",
    // while the row "Intro Video" matches through its lower-case name. "Misc" has no match of its
    // own and shows because it holds that row.
    QTest::newRow("intro") << "intro" << QStringList({"intro", "Misc", "Intro Video"});
    QTest::newRow("empty") << ""
                           << QStringList({"Intro", "Basics", "intro", "Other", "Misc",
                                           "Intro Video", "Loops"});
    QTest::newRow("in a description") << "loops" << QStringList({"Misc", "Loops"});
    // A segment found by its description shows without its rows: "Basics" stays hidden.
    QTest::newRow("segment description") << "steps" << QStringList({"Intro"});
    QTest::newRow("nothing") << "zzz" << QStringList();
  }
  void search() {
    QFETCH(QString, text);
    QFETCH(QStringList, shown);
    Build(R"([
      {"type":"seg","name":"Intro","stat":1,"desc":"First steps"},
      {"type":"txt","name":"Basics","stat":1},
      {"type":"seg","name":"intro","stat":1},
      {"type":"txt","name":"Other","stat":1},
      {"type":"seg","name":"Misc","stat":1},
      {"type":"vid","name":"Intro Video","stat":1,"cdn":[1]},
      {"type":"txt","name":"Loops","stat":1,"desc":"<b>LOOPS</b> explained"}])");
    page->Search(text);
    QStringList visible;
    // Segments and rows are both WSearch. The search goes down into a segment before moving to the
    // next one, so a segment comes just ahead of its rows, as in the expected lists.
    for (QWidget* w : page->content->findChildren<WSearch*>()) {
      // Reads the widget's own flag, so a row inside a collapsed segment still counts as shown.
      // Search has to hide a row that does not match, and not rely on its segment being hidden.
      if (w->isHidden()) continue;
      // A row's label carries its number, so "4. Loops" is cut after the first ". " to leave
      // "Loops".
      if (auto* s = qobject_cast<WSegment*>(w))
        visible << s->name;
      else
        visible << Name(w).section(". ", 1);
    }
    QCOMPARE(visible, shown);
  }

  void mediaMenu_data() {
    QTest::addColumn<bool>("vlow");
    QTest::addColumn<qint64>("low");    // second size
    QTest::addColumn<QString>("file");  // cache file on disk: "", "L" or without
    QTest::addColumn<int>("bytes");     // its size
    QTest::addColumn<QStringList>("entries");
    const QString add = "Add to Download List", del = "Delete File";
    // "-" stands for writing no file at all, since the empty string already means the normal file
    // without a suffix.
    QTest::newRow("no file") << false << qint64(500) << "-" << 0 << QStringList({add});
    // 400 of 1000 bytes: there is something to delete and something left to fetch, so both entries
    // are offered. At 1000 of 1000 just the deletion remains.
    QTest::newRow("partial") << false << qint64(500) << "" << 400 << QStringList({add, del});
    QTest::newRow("complete") << false << qint64(500) << "" << 1000 << QStringList({del});
    QTest::newRow("vlow, no low variant: the normal file")
        << true << qint64(0) << "" << 1000 << QStringList({del});
    // The second size is not 0, so a low variant exists and its "L" file is the one that counts.
    // The complete normal file beside it does not help.
    QTest::newRow("vlow: the low file is missing")
        << true << qint64(500) << "" << 1000 << QStringList({add});
    // Complete is measured against the size of the chosen variant, 500 of 500 here and not 500 of
    // 1000.
    QTest::newRow("vlow: the low file is complete")
        << true << qint64(500) << "L" << 500 << QStringList({del});
  }
  void mediaMenu() {
    QFETCH(bool, vlow);
    QFETCH(qint64, low);
    QFETCH(QString, file);
    QFETCH(int, bytes);
    QFETCH(QStringList, entries);
    const QString id = "0123456789abcdef01234567";
    // The folder outlives each data row, so both files of the previous row have to go first.
    for (const char* s : {"", "L"}) QFile::remove(folder.filePath(id + s + ".kivo"));
    if (file != "-") {
      // The file object ends with this block, which flushes and closes it before the page looks at
      // its size.
      QFile f(folder.filePath(id + file + ".kivo"));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(QByteArray(bytes, 'x'));
    }
    // Set ahead of Build so that the row is made and its menu opened under the same setting.
    CONFS->vlow = vlow;
    Build(QString(R"([{"type":"vid","name":"m","stat":1,"_id":"%1","cdn":[1,1],"size":[1000,%2]}])")
              .arg(id)
              .arg(low)
              .toUtf8());
    auto* media = Find<WMedia>(page.get(), "m");
    QCOMPARE(Menu([&] { QTest::mouseClick(media, Qt::RightButton); }), entries);
    // The configuration is shared, so the setting is put back for the tests that follow.
    CONFS->vlow = false;
  }

  // The rows ask through the view, which the window connects: a click or Return starts a
  // content, and a confirmed Delete File deletes a media's files.
  void rowsAsk() {
    const QString id = "0123456789abcdef01234567";
    // 10 bytes of the 1000 announced are enough for the menu to offer Delete File.
    QFile f(folder.filePath(id + ".kivo"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(10, 'x'));
    // Closed by hand because the object lives on to the end of the test, and the bytes must be on
    // disk before Build.
    f.close();
    Build(QString(R"([{"type":"seg","name":"S","stat":1},
                      {"type":"txt","name":"t","stat":1},
                      {"type":"vid","name":"m","stat":1,"_id":"%1","cdn":[1,1],"size":[1000,0]}])")
              .arg(id)
              .toUtf8());
    // The spies store arguments as variants, so both pointer types are registered before the spies
    // are made.
    qRegisterMetaType<WContent*>();
    qRegisterMetaType<WMedia*>();
    QSignalSpy chosen(page.get(), &SCourse::Chosen);
    QSignalSpy remove(page.get(), &SCourse::Remove);
    auto* text = Find<WContent>(page.get(), "t");
    auto* media = Find<WMedia>(page.get(), "m");
    QTest::mouseClick(text, Qt::LeftButton);
    QTest::mouseClick(media, Qt::LeftButton);
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(chosen.size(), 3);
    // Checks the order as well as the number: each signal must carry the row that was used, with
    // the text row coming first and last.
    const QList<WContent*> asked = {chosen[0][0].value<WContent*>(),
                                    chosen[1][0].value<WContent*>(),
                                    chosen[2][0].value<WContent*>()};
    QCOMPARE(asked, QList<WContent*>({text, media, text}));

    Menu([&] { media->Menu({5, 5}); }, "Delete File");
    // Cancel must leave the request unsent; the same steps are then repeated with the confirming
    // button.
    QVERIFY(Dialogs::Press(Dialogs::Open(), "Cancel"));
    QCOMPARE(remove.size(), 0);
    Menu([&] { media->Menu({5, 5}); }, "Delete File");
    QVERIFY(Dialogs::Press(Dialogs::Open(), "Delete File"));
    QCOMPARE(remove.size(), 1);
    QCOMPARE(remove[0][0].value<WMedia*>(), media);
    // The view deletes nothing itself: the window does, stopping the media first.
    QVERIFY(f.exists());
    // Takes the file out again, since later tests use the same folder.
    QVERIFY(f.remove());
  }

  // Descriptions come from the network: only web and mail links reach the desktop.
  void links() {
    Opener opener;
    // The refused schemes get a handler too. If one got through, it would land in the opener's
    // list and fail the comparison, and nothing would start on the desktop.
    for (const char* scheme : {"https", "http", "mailto", "file", "myapp"})
      QDesktopServices::setUrlHandler(scheme, &opener, "Open");
    Build(R"([{"type":"txt","name":"t","stat":1,"desc":"<a href='https://orvane.test/x'>x</a>"}])");
    QLabel* desc = Find<WContent>(page.get(), "t")->desc;
    // With this on, QLabel would open links by itself and no linkActivated signal would reach the
    // view's filter.
    QVERIFY(!desc->openExternalLinks());
    // The signal is emitted directly, so the addresses need not appear in the description.
    for (const char* url : {"https://orvane.test/x", "file:///etc/passwd", "myapp://run",
                            "mailto:help@orvane.test", "http://orvane.test/y"})
      emit desc->linkActivated(url);
    QCOMPARE(opener.urls, QStringList({"https://orvane.test/x", "mailto:help@orvane.test",
                                       "http://orvane.test/y"}));
    // The handlers point at the local opener, so they are removed before it goes out of scope.
    for (const char* scheme : {"https", "http", "mailto", "file", "myapp"})
      QDesktopServices::unsetUrlHandler(scheme);
  }
};

// In a widgets build this macro creates a QApplication, which the cast in initTestCase depends on.
QTEST_MAIN(TestCourse)
#include "tst_course.moc"
