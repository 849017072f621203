// The window with the keyboard alone: Tab reaches every control once, in the player's order
// first; rows open with Return and follow the arrows; Escape closes the search and the sheet;
// the shortcut sheet lists exactly the keys the window handles, in English and in Farsi.
// ORVANE_SHOTS=<folder> keeps pictures of the focus ring and the sheet there.
#include "support/TestEnv.h"
#include "app/Main.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/WContent.h"
#include "library/WCourse.h"
#include "library/WSegHead.h"
#include "library/WSegment.h"
#include "downloads/SDownloads.h"
#include "downloads/WDownload.h"
#include "library/WSide.h"
#include "previews/Previews.h"
#include "settings/SSettings.h"
#include "window/BButton.h"
#include "window/Keys.h"
#include "window/MKeys.h"
#include "window/WFoot.h"
#include "window/WGain.h"
#include "window/WHead.h"
#include "window/WMain.h"
#include "window/WRate.h"
#include "window/WSlider.h"
#include "window/Win.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkProxy>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <memory>
#include <tuple>

namespace {

const QByteArray kLid = QByteArray::fromHex("0a0b");

void Exec(const QString& sql, const QVariantList& values) {
  QSqlQuery q;
  q.prepare(sql);
  for (const QVariant& v : values) q.addBindValue(v);
  QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

// A name that finds a widget in a failure message.
QString Path(const QWidget* w) {
  QStringList path;
  for (const QObject* o = w; o; o = o->parent())
    path.prepend(QString(o->metaObject()->className()) + "#" + o->objectName());
  return path.join("/");
}

// What a keyboard user must be able to reach: every control on screen, told apart by what it
// is rather than by its focus policy.
bool Interactive(const QWidget* w) {
  // A scroll bar follows the focus; it is not a stop of its own.
  if (qobject_cast<const QScrollBar*>(w)) return false;
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
         qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const WCourse*>(w) || qobject_cast<const WContent*>(w) ||
         qobject_cast<const WSegHead*>(w) || qobject_cast<const WMain*>(w);
}

// Every piece of text on screen in a window, as assistive technology reads it.
QStringList Heard(QAccessibleInterface* a) {
  QStringList out;
  if (!a) return out;
  if (!a->state().invisible) out << a->text(QAccessible::Name);
  for (int i = 0; i < a->childCount(); ++i) out << Heard(a->child(i));
  return out;
}

MKeys* Sheet() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* s = qobject_cast<MKeys*>(w); s && s->isVisible()) return s;
  return nullptr;
}

// Which side of its ink a one-bracket key cap has its stem on, from the pixels: the column with
// the most ink is the stem, left in "[" and right in "]" as typed. -1 left, 1 right, 0 no ink.
int Stem(QWidget* cap) {
  // As the sheet paints it.
  const QImage image =
      cap->window()->grab().toImage().copy(QRect(cap->mapTo(cap->window(), QPoint()), cap->size()));
  QVector<int> ink(image.width());
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ink[x] += qGray(image.pixel(x, y)) > 160;
  int first = -1, last = -1, stem = 0;
  for (int x = 0; x < ink.size(); ++x) {
    if (!ink[x]) continue;
    if (first < 0) first = x;
    last = x;
    if (ink[x] > ink[stem]) stem = x;
  }
  if (first < 0) return 0;
  return stem - first < last - stem ? -1 : 1;
}

void Shot(QWidget* w, const QString& name) {
  const QString dir = qEnvironmentVariable("ORVANE_SHOTS");
  if (!dir.isEmpty()) w->grab().save(dir + "/" + name + ".png");
}

}  // namespace

class TstKeys : public QObject {
  Q_OBJECT

  TestEnv env;
  QTemporaryDir store;
  QTranslator translator;
  std::unique_ptr<Win> win;

  QWidget* Focus() { return win->focusWidget(); }
  void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(Focus() ? Focus() : win.get(), Qt::Key(key), mods);
  }
  QList<WCourse*> Courses() { return win->side->courses->content->findChildren<WCourse*>(); }
  WCourse* Course(const QString& name) {
    for (WCourse* c : Courses())
      if (c->accessibleName() == name) return c;
    return nullptr;
  }
  // The focus after each Tab (or Shift+Tab) from the player area until it is back there.
  QList<QWidget*> Walk(bool forward) {
    win->main->setFocus(Qt::OtherFocusReason);
    QList<QWidget*> seen{Focus()};
    for (int i = 0; i < 200; ++i) {
      Press(forward ? Qt::Key_Tab : Qt::Key_Backtab);
      if (Focus() == win->main) return seen;
      seen << Focus();
    }
    return seen;
  }
  void Back() {
    if (win->course)
      win->side->course->back->click();
    else if (!win->side->courses->isVisible())
      win->side->Home();
    QTRY_VERIFY(win->side->courses->isVisible());
  }

private slots:
  void initTestCase() {
    Main::Frame(*qobject_cast<QApplication*>(qApp));
    QVERIFY(env.Open());
    CONFS->plang = "English";
    Main::Translate(translator);
    Exec("INSERT INTO licenses (lid, key, user) VALUES (?, ?, ?)",
         {kLid, QByteArray("secret"), QByteArray(R"({"exams":[]})")});
    // Alpha has a segment of two contents and a content outside any segment.
    Exec("INSERT INTO courses (lid, cid, info, data, path, last) VALUES (?, ?, ?, ?, ?, ?)",
         {kLid, QByteArray::fromHex("ff"), R"({"name":"Alpha","desc":"<p>First</p>"})",
          R"([{"type":"seg","name":"Part","stat":1},
              {"type":"txt","name":"Notes","stat":1,"time":2},
              {"type":"txt","name":"More","stat":1,"time":3},
              {"type":"seg","name":"Later","stat":1},
              {"type":"txt","name":"Last","stat":1,"time":4}])",
          store.filePath("alpha"), 300});
    for (const auto& [cid, name, last] :
         {std::make_tuple("01", "Beta", 200), std::make_tuple("02", "Gamma", 100)})
      Exec("INSERT INTO courses (lid, cid, info, data, path, last) VALUES (?, ?, ?, ?, ?, ?)",
           {kLid, QByteArray::fromHex(cid), QString(R"({"name":"%1","desc":"x"})").arg(name), "[]",
            store.filePath(name), last});
    // Three files in the download list, of Alpha; the list stays off, so nothing is fetched.
    for (const char* mid : {"0a", "0b", "0c"})
      Exec("INSERT INTO downloads (lid, cid, mid, low, size, name) VALUES (?, ?, ?, 0, 1000, ?)",
           {kLid, QByteArray::fromHex("ff"), QByteArray::fromHex(mid), QString("File ") + mid});
    win = std::make_unique<Win>();
    // No service here: courses open offline at once.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", 1));
    QApplication::setActiveWindow(win.get());
    QVERIFY(QTest::qWaitForWindowActive(win.get()));
    QCOMPARE(Courses().size(), 3);
  }

  // The window starts with the keys on the player; Tab goes on to the head bar.
  void startsOnThePlayer() {
    QCOMPARE(Focus(), win->main);
    Press(Qt::Key_Tab);
    QCOMPARE(Focus(), win->main->head->app);
    Press(Qt::Key_Tab);
    QCOMPARE(Focus(), win->main->head->pin);
    Shot(win.get(), "focus-head-button");
    Press(Qt::Key_Backtab);
    Press(Qt::Key_Backtab);
    QCOMPARE(Focus(), win->main);
  }

  // Tab from the player reaches every control on screen exactly once and comes back: the
  // player's bars first, then the side panel. Shift+Tab walks the same way back. Run on every
  // page of the side panel.
  void tabReachesEverything_data() {
    QTest::addColumn<QString>("page");
    for (const char* page : {"course list", "course view", "settings", "downloads", "add course"})
      QTest::newRow(page) << QString(page);
  }
  void tabReachesEverything() {
    QFETCH(QString, page);
    const bool open = page == "course view";
    Back();
    WSide* side = win->side;
    if (open) {
      Course("Alpha")->setFocus();
      Press(Qt::Key_Return);
      QTRY_VERIFY(side->course->isVisible());
      // The first segment open, the second closed: its rows are not on screen.
      side->course->content->findChild<WSegHead*>()->Toggle();
    } else if (page == "settings") {
      side->Setting();
    } else if (page == "downloads") {
      side->Download();
    } else if (page == "add course") {
      side->Adding();
    }
    const QList<QWidget*> forward = Walk(true);
    QSet<QWidget*> once;
    for (QWidget* w : forward) {
      QVERIFY2(!once.contains(w), qPrintable("twice: " + Path(w)));
      once << w;
    }
    // Of a group of radio buttons Tab reaches the one chosen, the arrows the others.
    const auto reached = [&](QWidget* w) {
      auto* radio = qobject_cast<QRadioButton*>(w);
      if (!radio || !radio->autoExclusive()) return once.contains(w);
      for (QRadioButton* r : w->parentWidget()->findChildren<QRadioButton*>())
        if (once.contains(r)) return true;
      return false;
    };
    QStringList missed;
    for (QWidget* w : win->findChildren<QWidget*>())
      if (Interactive(w) && w->isVisible() && w->isEnabled() && !reached(w)) missed << Path(w);
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join("\n")));
    // Nothing of the player after the side panel has begun.
    int first = forward.size();
    for (int i = 0; i < forward.size(); ++i)
      if (win->side->isAncestorOf(forward[i])) first = std::min(first, i);
    for (int i = first; i < forward.size(); ++i)
      QVERIFY2(win->side->isAncestorOf(forward[i]), qPrintable(Path(forward[i])));
    QVERIFY(first > 1 && first < forward.size());
    Shot(win.get(), "tab-" + QString(page).replace(' ', '-'));
    QList<QWidget*> backward = Walk(false);
    std::reverse(backward.begin() + 1, backward.end());
    QCOMPARE(backward, forward);
    if (open) {
      // The rows follow their buttons in the order they are shown.
      QList<QWidget*> rows;
      for (QWidget* w : forward)
        if (w->property("row").toBool()) rows << w;
      QStringList names;
      for (QWidget* r : rows) names << r->accessibleName();
      QCOMPARE(names, QStringList({"Part", "1. Notes", "2. More", "Later"}));
    }
  }

  // Return or Space on a course row opens it; Return on a content row shows it.
  void returnOpens_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
  }
  void returnOpens() {
    QFETCH(int, key);
    Back();
    WCourse* beta = Course("Beta");
    QVERIFY(beta);
    beta->setFocus();
    Press(key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QTRY_VERIFY(win->side->course->isVisible());
    QCOMPARE(win->cid, QByteArray::fromHex("01"));
    // The keys go on in the course; Beta has no rows, so its Back button has them.
    QTRY_COMPARE(Focus(), win->side->course->back);
    QVERIFY(!win->isFullScreen());
  }
  void returnShowsContent() {
    Back();
    Course("Alpha")->setFocus();
    Press(Qt::Key_Return);
    QTRY_VERIFY(win->side->course->isVisible());
    // The first row has the keys at once.
    auto* segment = win->side->course->content->findChild<WSegment*>();
    WSegHead* part = segment->head;
    QTRY_COMPARE(Focus(), part);
    Press(Qt::Key_Space);
    QVERIFY(segment->expanded);
    Press(Qt::Key_Down);
    auto* notes = qobject_cast<WContent*>(Focus());
    QVERIFY(notes);
    QCOMPARE(notes->lname, QString("notes"));
    Press(Qt::Key_Return);
    QCOMPARE(win->content, notes);
    QVERIFY(!win->isFullScreen());
  }

  // The arrows move through the rows shown, in reading order across segments, and stop at
  // either end; they never reach the window (which would change the volume or seek).
  void arrowsMoveThroughRows_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("at");
    // In the list, "#n" is the n-th row shown: opening courses reorders it.
    QTest::newRow("list down") << false << "D"
                               << "#1";
    QTest::newRow("list down down up") << false << "DDU"
                                       << "#1";
    QTest::newRow("list stops at the end") << false << "DDDD"
                                           << "#2";
    QTest::newRow("list stops at the top") << false << "U"
                                           << "#0";
    QTest::newRow("list end home") << false << "EH"
                                   << "#0";
    QTest::newRow("course into a segment") << true << "D"
                                           << "1. Notes";
    QTest::newRow("course to the next segment") << true << "DDD"
                                                << "Later";
    QTest::newRow("course closed segment is skipped") << true << "E"
                                                      << "Later";
  }
  void arrowsMoveThroughRows() {
    QFETCH(bool, open);
    QFETCH(QString, keys);
    QFETCH(QString, at);
    Back();
    (open ? Course("Alpha") : Courses().first())->setFocus();
    if (open) {
      Press(Qt::Key_Return);
      QTRY_VERIFY(win->side->course->isVisible());
      auto* segment = win->side->course->content->findChild<WSegment*>();
      if (!segment->expanded) segment->head->Toggle();
      segment->head->setFocus();
    }
    WSlider* volume = win->main->foot->gain->slider;
    const int before = volume->value();
    for (QChar c : keys)
      Press(c == 'D'   ? Qt::Key_Down
            : c == 'U' ? Qt::Key_Up
            : c == 'E' ? Qt::Key_End
                       : Qt::Key_Home);
    QVERIFY(Focus());
    if (at.startsWith('#'))
      QCOMPARE(Focus(), Courses().at(at.mid(1).toInt()));
    else
      QCOMPARE(Focus()->accessibleName(), at);
    QCOMPARE(volume->value(), before);
    Shot(win.get(), "focus-" + QString(QTest::currentDataTag()).replace(' ', '-'));
  }

  // The download list's rows follow the arrows as the other lists do, and stop at either end;
  // Tab goes on to a row's delete button.
  void arrowsMoveThroughDownloads_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("at");
    QTest::newRow("down") << "D" << 1;
    QTest::newRow("down down up") << "DDU" << 1;
    QTest::newRow("stops at the end") << "DDDD" << 2;
    QTest::newRow("stops at the top") << "U" << 0;
    QTest::newRow("end home") << "EH" << 0;
    QTest::newRow("end") << "E" << 2;
  }
  void arrowsMoveThroughDownloads() {
    QFETCH(QString, keys);
    QFETCH(int, at);
    Back();
    win->side->Download();
    const QList<WDownload*> rows = win->side->downloads->rows;
    QCOMPARE(rows.size(), 3);
    QTRY_VERIFY(rows[0]->isVisible());
    rows[0]->setFocus(Qt::TabFocusReason);
    QCOMPARE(Focus(), rows[0]);
    QCOMPARE(rows[0]->accessibleName(), QString("File 0a"));
    WSlider* volume = win->main->foot->gain->slider;
    const int before = volume->value();
    for (QChar c : keys)
      Press(c == 'D'   ? Qt::Key_Down
            : c == 'U' ? Qt::Key_Up
            : c == 'E' ? Qt::Key_End
                       : Qt::Key_Home);
    QCOMPARE(Focus(), rows[at]);
    QCOMPARE(volume->value(), before);
    Shot(win.get(), "focus-download-" + QString(QTest::currentDataTag()).replace(' ', '-'));
    Press(Qt::Key_Tab);
    QCOMPARE(Focus(), rows[at]->remove);
  }

  // A click on a row leaves the keys where they were: Space after starting with the mouse is
  // still the player's.
  void clickLeavesTheKeys() {
    Back();
    win->main->setFocus();
    QTest::mouseClick(Course("Gamma"), Qt::LeftButton);
    QTRY_VERIFY(win->side->course->isVisible());
    QVERIFY(!win->side->isAncestorOf(Focus()));
    WSlider* volume = win->main->foot->gain->slider;
    const int before = volume->value();
    Press(Qt::Key_Up);
    QCOMPARE(volume->value(), before + 1);
  }

  // The menu key opens a course row's menu, and Escape closes it without opening the course.
  void menuKey() {
    Back();
    Course("Beta")->setFocus();
    int entries = 0;
    bool closed = false;
    QTimer::singleShot(0, this, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      entries = menu->actions().size();
      QTest::keyClick(menu, Qt::Key_Escape);
      closed = !menu->isVisible();
    });
    Press(Qt::Key_Menu);
    QCOMPARE(entries, 7);
    QVERIFY(closed);
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(!win->course);
    QCOMPARE(Focus(), Course("Beta"));
  }

  // Escape in the search line closes the search and leaves the keys on the search button.
  void escapeClosesSearch() {
    Back();
    SCourses* list = win->side->courses;
    list->find->setFocus();
    Press(Qt::Key_Space);
    QTRY_COMPARE(Focus(), list->edit);
    QVERIFY(list->box->isVisible());
    QTest::keyClicks(list->edit, "bet");
    Press(Qt::Key_Escape);
    QVERIFY(list->box->isHidden());
    QVERIFY(list->edit->text().isEmpty());
    QCOMPARE(Focus(), list->find);
    Shot(win.get(), "focus-search-button");
    // The search typed before is dropped: every row is back once its delay is over.
    for (WCourse* c : Courses()) QTRY_VERIFY(c->isVisible());
  }

  // Every key the window takes is on the sheet, and nothing else: found by offering the
  // window every key there is, not by reading the table.
  void sheetListsEveryKey() {
    win->main->setFocus();
    QList<int> candidates;
    // The printable keys, and the function, cursor, media and launch keys.
    for (int k = 0x20; k <= 0xff; ++k) candidates << k;
    // Farsi letters and signs, as a Farsi keyboard sends them.
    for (int k = 0x600; k <= 0x6ff; ++k) candidates << k;
    for (int k = Qt::Key_Escape; k <= Qt::Key_Escape + 0x200; ++k) candidates << k;
    QSet<int> taken;
    for (int k : candidates) {
      if (k == Qt::Key_Tab || k == Qt::Key_Backtab) continue;
      QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
      QApplication::sendEvent(win.get(), &e);
      if (e.isAccepted()) taken << k;
      if (MKeys* s = Sheet()) s->reject();
      win->showNormal();
    }
    QSet<int> listed;
    for (const Keys::Key& k : Keys::Table())
      for (int key : k.keys) listed << key;
    QCOMPARE(taken, listed);

    Press(Qt::Key_F1);
    MKeys* sheet = Sheet();
    QVERIFY(sheet);
    const QStringList heard = Heard(QAccessible::queryAccessibleInterface(sheet));
    for (const Keys::Key& k : Keys::Table()) {
      QVERIFY2(heard.contains(Keys::Text(k)), k.text);
      for (int key : k.keys) QVERIFY2(heard.contains(Keys::Name(key)), qPrintable(Keys::Name(key)));
    }
    QCOMPARE(sheet->layoutDirection(), Qt::LeftToRight);
    Shot(sheet, "sheet-English");
    // A second request keeps the one sheet.
    Press(Qt::Key_Question, Qt::ShiftModifier);
    QCOMPARE(Sheet(), sheet);
    QTest::keyClick(sheet, Qt::Key_Escape);
    QTRY_VERIFY(!Sheet());
  }

  // In Farsi the sheet reads right to left, every description and key name translated.
  void sheetInFarsi() {
    QTranslator farsi;
    QVERIFY(farsi.load(":/qm/Farsi"));
    QApplication::installTranslator(&farsi);
    CONFS->ltr = false;
    MKeys* sheet = MKeys::Open(win.get());
    const QStringList heard = Heard(QAccessible::queryAccessibleInterface(sheet));
    QCOMPARE(sheet->layoutDirection(), Qt::RightToLeft);
    for (const Keys::Key& k : Keys::Table()) {
      QVERIFY2(!heard.contains(QString(k.text)), k.text);
      QVERIFY(heard.contains(Keys::Text(k)));
    }
    QVERIFY(!heard.contains("Space") && heard.contains(Keys::Name(Qt::Key_Space)));
    Shot(sheet, "sheet-Farsi");
    sheet->reject();
    QApplication::removeTranslator(&farsi);
    CONFS->ltr = true;
    QTRY_VERIFY(!Sheet());
  }

  // The sheet lies within its window, in either language, at the window's first size and at a
  // small one; every row can be scrolled into view, and none runs past its sides.
  void sheetFitsTheWindow_data() {
    QTest::addColumn<bool>("farsi");
    QTest::addColumn<QSize>("size");
    QTest::newRow("English, 900 x 600") << false << QSize(900, 600);
    QTest::newRow("Farsi, 900 x 600") << true << QSize(900, 600);
    QTest::newRow("English, 480 x 300") << false << QSize(480, 300);
    QTest::newRow("Farsi, 480 x 300") << true << QSize(480, 300);
  }
  void sheetFitsTheWindow() {
    QFETCH(bool, farsi);
    QFETCH(QSize, size);
    QTranslator translation;
    if (farsi) {
      QVERIFY(translation.load(":/qm/Farsi"));
      QApplication::installTranslator(&translation);
      CONFS->ltr = false;
    }
    const QSize before = win->size();
    auto back = qScopeGuard([&] {
      QApplication::removeTranslator(&translation);
      CONFS->ltr = true;
      win->resize(before);
    });
    win->resize(size);
    QTRY_COMPARE(win->size(), size);
    MKeys* sheet = MKeys::Open(win.get());
    auto shut = qScopeGuard([&] {
      sheet->reject();
      QTRY_VERIFY(!Sheet());
    });
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    const QRect room(win->mapToGlobal(QPoint(0, 0)), win->size());
    const QRect at = sheet->frameGeometry();
    QVERIFY2(room.contains(at), qPrintable(QString("%1,%2 %3x%4 in %5,%6 %7x%8")
                                               .arg(at.x())
                                               .arg(at.y())
                                               .arg(at.width())
                                               .arg(at.height())
                                               .arg(room.x())
                                               .arg(room.y())
                                               .arg(room.width())
                                               .arg(room.height())));
    auto* scroll = sheet->findChild<QScrollArea*>();
    QVERIFY(scroll);
    // The last row, scrolled to, lies whole within the view, above the Close button.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QList<QLabel*> rows = sheet->findChildren<QLabel*>("what");
    QVERIFY(!rows.isEmpty());
    QLabel* last = rows.last();
    for (QLabel* l : rows)
      if (l->y() > last->y()) last = l;
    const int top = last->mapTo(scroll->viewport(), QPoint(0, 0)).y();
    QVERIFY(top >= 0 && top + last->height() <= scroll->viewport()->height());
    // Nothing runs past the sheet's sides: descriptions wrap instead.
    QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
    auto* close = sheet->findChild<QPushButton*>();
    QVERIFY(close && close->isVisible());
    QVERIFY(room.contains(QRect(close->mapToGlobal(QPoint(0, 0)), close->size())));
    // The sheet drawn over the window where it stands, for the eye.
    QPixmap both = win->grab();
    QPainter(&both).drawPixmap(at.topLeft() - room.topLeft(), sheet->grab());
    const QString dir = qEnvironmentVariable("ORVANE_SHOTS");
    if (!dir.isEmpty())
      both.save(QString("%1/sheet-%2-%3x%4.png")
                    .arg(dir, farsi ? "Farsi" : "English")
                    .arg(size.width())
                    .arg(size.height()));
  }

  // A key's name shows as typed in either direction: in the right-to-left sheet the bracket
  // keys are not mirrored into each other.
  void keyNamesAsTyped_data() {
    QTest::addColumn<bool>("farsi");
    QTest::newRow("English") << false;
    QTest::newRow("Farsi") << true;
  }
  void keyNamesAsTyped() {
    QFETCH(bool, farsi);
    QTranslator translation;
    if (farsi) {
      QVERIFY(translation.load(":/qm/Farsi"));
      QApplication::installTranslator(&translation);
      CONFS->ltr = false;
    }
    auto back = qScopeGuard([&] {
      QApplication::removeTranslator(&translation);
      CONFS->ltr = true;
    });
    MKeys* sheet = MKeys::Open(win.get());
    QCOMPARE(sheet->layoutDirection(), farsi ? Qt::RightToLeft : Qt::LeftToRight);
    for (const auto& [key, stem] : {std::make_pair(int(Qt::Key_BracketLeft), -1),
                                    std::make_pair(int(Qt::Key_BracketRight), 1)}) {
      QLabel* cap = nullptr;
      for (QLabel* l : sheet->findChildren<QLabel*>("cap"))
        if (l->accessibleName() == Keys::Name(key)) cap = l;
      QVERIFY(cap);
      QVERIFY2(Stem(cap) == stem, qPrintable(cap->text()));
    }
    sheet->reject();
    QTRY_VERIFY(!Sheet());
  }

  // The slider with the keys shows a mark of its own, and nothing moves for it: the same size,
  // and every column of the seek bar still seeks to the second it did (a larger handle for the
  // focus once moved them).
  void focusedSliderIsMarked_data() {
    QTest::addColumn<QString>("slider");
    QTest::newRow("seek") << "seek";
    QTest::newRow("volume") << "volume";
    QTest::newRow("speed") << "speed";
  }
  void focusedSliderIsMarked() {
    QFETCH(QString, slider);
    WFoot* foot = win->main->foot;
    WSlider* s = slider == "seek"     ? foot->seek
                 : slider == "volume" ? foot->gain->slider
                                      : foot->rate->slider;
    // No media: the foot bar is shown as for one, and the seek bar given a length and a place.
    const int length = foot->seek->maximum(), at = foot->seek->value();
    win->main->started = true;
    win->main->Controls(true);
    foot->seek->setMaximum(600);
    foot->seek->setValue(200);
    auto back = qScopeGuard([&] {
      foot->seek->setValue(at);
      foot->seek->setMaximum(length);
      win->main->started = false;
      win->main->setFocus(Qt::OtherFocusReason);
      foot->hide();
    });
    const auto seconds = [s] {
      QVector<int> out;
      for (int x = 0; x < s->width(); ++x) out << Previews::Second(s, x);
      return out;
    };
    // The sheet took the window's activation away when it closed.
    QApplication::setActiveWindow(win.get());
    QVERIFY(win->isActiveWindow());
    win->main->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < 40 && Focus() != s; ++i) Press(Qt::Key_Tab);
    QCOMPARE(Focus(), s);
    QVERIFY(s->hasFocus());
    const QRect place = s->geometry();
    const QImage on = s->grab().toImage();
    const QVector<int> onSeconds = seconds();
    Shot(foot, "focus-slider-" + slider);
    // Still in the foot bar, so the volume and speed sliders stay open.
    foot->gain->mute->setFocus(Qt::TabFocusReason);
    QVERIFY(s->isVisible() && !s->hasFocus());
    const QImage off = s->grab().toImage();
    QCOMPARE(s->geometry(), place);
    QCOMPARE(seconds(), onSeconds);
    QCOMPARE(on.size(), off.size());
    // The mark: a spot of its own around one place, reaching above and below the thin band.
    int changed = 0, left = on.width(), right = -1, outside = 0;
    const int band = s->height() / 2 - 1;
    for (int y = 0; y < on.height(); ++y)
      for (int x = 0; x < on.width(); ++x) {
        if (on.pixel(x, y) == off.pixel(x, y)) continue;
        ++changed;
        left = std::min(left, x);
        right = std::max(right, x);
        outside += y < band || y > band + 1;
      }
    QVERIFY2(changed >= 40 && right - left <= 12 && outside >= 20,
             qPrintable(QString("%1 pixels over columns %2 to %3, %4 off the band")
                            .arg(changed)
                            .arg(left)
                            .arg(right)
                            .arg(outside)));
  }

  // Escape and the media Play key act from a field of the side panel too: its settings boxes
  // and its search line (where the first Escape closes the search).
  void sidePanelLetsWindowKeysThrough_data() {
    QTest::addColumn<bool>("search");
    QTest::addColumn<int>("key");
    QTest::newRow("settings box, Escape") << false << int(Qt::Key_Escape);
    QTest::newRow("settings box, media Play") << false << int(Qt::Key_MediaPlay);
    QTest::newRow("search line, Escape") << true << int(Qt::Key_Escape);
    QTest::newRow("search line, media Play") << true << int(Qt::Key_MediaPlay);
  }
  void sidePanelLetsWindowKeysThrough() {
    QFETCH(bool, search);
    QFETCH(int, key);
    Back();
    SCourses* list = win->side->courses;
    if (search) {
      list->find->setFocus();
      Press(Qt::Key_Space);
      QTRY_COMPARE(Focus(), list->edit);
    } else {
      win->side->Setting();
      QTRY_VERIFY(win->side->settings && win->side->settings->isVisible());
      win->side->settings->language->setFocus();
      QCOMPARE(Focus(), win->side->settings->language);
    }
    auto normal = qScopeGuard([&] {
      win->showNormal();
      Back();
    });
    win->showFullScreen();
    QTRY_VERIFY(win->isFullScreen());
    if (search && key == Qt::Key_Escape) {
      Press(Qt::Key_Escape);
      QVERIFY(list->box->isHidden());
      QCOMPARE(Focus(), list->find);
      QVERIFY(win->isFullScreen());
    }
    QVERIFY(win->side->isAncestorOf(Focus()));
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(Focus(), &e);
    QVERIFY(e.isAccepted());
    QCOMPARE(win->isFullScreen(), key != Qt::Key_Escape);
    if (search && list->box->isVisible()) list->shut->click();
  }

  // Keys left over by the side panel do not play, seek or change the volume; the sheet's key
  // works there too.
  void sidePanelKeepsPlayerKeys() {
    Back();
    WSlider* volume = win->main->foot->gain->slider;
    const int before = volume->value();
    win->side->courses->setting->setFocus();
    for (int k : {Qt::Key_Left, Qt::Key_Up, Qt::Key_BracketLeft, Qt::Key_Escape}) Press(k);
    QCOMPARE(volume->value(), before);
    QCOMPARE(win->main->foot->rate->slider->value(), CONFS->prate);
    Press(Qt::Key_F1);
    QVERIFY(Sheet());
    Sheet()->reject();
    QTRY_VERIFY(!Sheet());
    win->main->setFocus();
    Press(Qt::Key_Up);
    QCOMPARE(volume->value(), before + 1);
  }
};

QTEST_MAIN(TstKeys)
#include "tst_keys.moc"
