// The player view inside the main window: bars and idle ticks, letterbox, loading overlay,
// time label, volume control and chapter label.
#include "support/Markup.h"
#include "support/TestEnv.h"
#include "window/BButton.h"
#include "window/LTime.h"
#include "window/MLoad.h"
#include "window/WFoot.h"
#include "window/WGain.h"
#include "window/WHead.h"
#include "window/WLoad.h"
#include "window/WLogo.h"
#include "window/WMain.h"
#include "window/WSlider.h"
#include "control/Controller.h"
#include "window/Win.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimerEvent>

#include <memory>

// Drives one Win, built once and shared by the tests, and checks what its player area shows by
// reading visibility, text, geometry and icon pixels. The window's own timer is stopped and idle
// time passes only when a test sends a tick by hand, so the counts are exact. Before each test and
// each data row, init() returns to a paused player with no media and the bars asked for. It does
// not touch the foot bar's chapter list or seek range, so tests that set those put them back
// themselves. The time label tests use a label of their own.
class TstPlayer : public QObject {
  Q_OBJECT

  TestEnv env;
  // Declared after env, so the window is destroyed before the environment it was opened in.
  std::unique_ptr<Win> win;
  WMain* main = nullptr;

  // The id in win->tick stays stored after the timer is killed, so the event still carries the
  // window's own timer id. sendEvent() delivers at once, and the result can be checked on the next
  // line.
  void Tick() {
    QTimerEvent tick(win->tick);
    QApplication::sendEvent(win.get(), &tick);
  }
  // isVisible() is true only while the parents are shown too, so these checks also need the window
  // itself on screen.
  bool Head() const { return main->head->isVisible(); }
  bool Foot() const { return main->foot->isVisible(); }

private slots:
  void initTestCase() {
    Main::Frame(*qobject_cast<QApplication*>(qApp));
    // A failure here returns before win is built, and Qt Test then runs none of the tests, so none
    // meets a null win.
    QVERIFY(env.Open());
    win = std::make_unique<Win>();
    main = win->main;
    // Ticks come from the test alone.
    win->killTimer(win->tick);
  }

  // HideAll() comes first because it also withdraws the foot bar's permission to show. A test that
  // needs that bar sets started and calls Controls(true) again.
  void init() {
    main->HideAll();
    win->ctl->playing = false;
    main->Controls(true);
  }

  void idleTicks() {
    main->started = true;
    win->ctl->playing = true;
    main->Controls(true);
    QVERIFY(Head() && Foot());
    // Two ticks without activity leave the bars up, the third hides them and a fourth changes
    // nothing.
    Tick();
    Tick();
    QVERIFY(Head() && Foot());
    Tick();
    QVERIFY(!Head() && !Foot());
    Tick();
    QVERIFY(!Head() && !Foot());

    // A key brings both back and starts the count again.
    QTest::keyClick(win.get(), Qt::Key_A);
    // Key_A has no entry in the key table, so the press counts as activity without also triggering
    // a player action.
    QVERIFY(Head() && Foot());
    Tick();
    Tick();
    QVERIFY(Head() && Foot());
    Tick();
    QVERIFY(!Head());

    // A hover over the player counts as activity too.
    QHoverEvent hover(QEvent::HoverMove, QPointF(10, 10), QPointF(11, 11));
    QApplication::sendEvent(main, &hover);
    QVERIFY(Head() && Foot());
  }

  void pausedKeepsBars() {
    main->started = true;
    main->Controls(true);
    // Five ticks are two more than would hide the bars during playback; init() left playing false.
    for (int i = 0; i < 5; ++i) Tick();
    QVERIFY(Head() && Foot());
  }

  void footNeedsMedia() {
    main->started = true;
    main->Controls(true);
    QVERIFY(Foot());
    // A text starts, say: the foot bar stays away whatever shows the bars...
    main->HideAll();
    main->Controls(true);
    QVERIFY(Head() && !Foot());
    QTest::keyClick(win.get(), Qt::Key_A);
    QVERIFY(!Foot());
    // ...until a media starts again.
    main->started = true;
    main->Controls(true);
    QVERIFY(Foot());
  }

  void letterbox_data() {
    QTest::addColumn<QSize>("pane");
    QTest::addColumn<QSize>("video");
    QTest::addColumn<QRect>("place");
    // The width fills the pane: 800 * 720 / 1280 = 450 high, and (800 - 450) / 2 = 175 is left
    // above.
    QTest::newRow("tall pane") << QSize(800, 800) << QSize(1280, 720) << QRect(0, 175, 800, 450);
    // Sizes round to the nearest pixel and offsets round down: 300 * 1280 / 720 = 533.3 gives 533,
    // and (800 - 533) / 2 = 133.5 gives 133.
    QTest::newRow("wide pane") << QSize(800, 300) << QSize(1280, 720) << QRect(133, 0, 533, 300);
    QTest::newRow("same shape") << QSize(640, 360) << QSize(1280, 720) << QRect(0, 0, 640, 360);
    QTest::newRow("portrait video")
        << QSize(549, 600) << QSize(720, 1280) << QRect(105, 0, 338, 600);
    // Without a video size there is no ratio to keep, so the whole pane is expected.
    QTest::newRow("no video size") << QSize(549, 600) << QSize(0, 0) << QRect(0, 0, 549, 600);
  }
  void letterbox() {
    QFETCH(QSize, pane);
    QFETCH(QSize, video);
    QFETCH(QRect, place);
    QCOMPARE(WMain::Letterbox(pane, video), place);
  }

  void layout() {
    win->resize(900, 600);
    // The resize may reach the children only through the event loop, so this waits; the geometries
    // below are then read at once.
    QTRY_COMPARE(main->width(), 549);
    QCOMPARE(main->logo->geometry(), QRect(0, 0, 549, 600));
    QCOMPARE(main->head->geometry(), QRect(0, 0, 549, 70));
    QCOMPARE(main->load->geometry(), QRect(0, 0, 549, 600));
    QCOMPARE(main->foot->geometry(), QRect(0, 600 - 125, 549, 125));
    QCOMPARE(main->side->pos(), QPoint(549 - 48, 600 - 48));
  }

  void loading_data() {
    QTest::addColumn<double>("progress");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("overlay");
    QTest::addColumn<bool>("status");
    QTest::newRow("ring only") << 0.5 << "" << true << false;
    QTest::newRow("with status") << 0.5 << "Host 3 failed." << true << true;
    // Ordered comparisons with NaN are false, so this row pins that such a progress keeps the ring
    // and does not count as done.
    QTest::newRow("not a number") << qQNaN() << "" << true << false;
    QTest::newRow("done") << 1.0 << "" << false << false;
  }
  void loading() {
    QFETCH(double, progress);
    QFETCH(QString, text);
    QFETCH(bool, overlay);
    QFETCH(bool, status);
    // The logo and then the overlay are put up first, so the checks below show that the second
    // Loading() call hides them, not that they were never shown.
    main->logo->show();
    main->Loading(0, "");
    main->Loading(progress, text);
    QVERIFY(main->logo->isHidden());
    QCOMPARE(main->load->isVisible(), overlay);
    QCOMPARE(main->load->ring->isVisible(), overlay);
    QCOMPARE(main->load->status->isVisible(), status);
    QCOMPARE(main->load->help->isVisible(), status);
    if (status) QCOMPARE(main->load->status->text(), text);
    // The first frame of a playback takes the ring away.
    main->Paint(nullptr);
    QVERIFY(!main->load->isVisible());
    QVERIFY(!main->load->ring->isVisible());
  }

  void time_data() {
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("remain");
    QTest::addColumn<QString>("text");
    QTest::newRow("ss") << 59 << 5 << false << "05/59";
    // The duration picks the format for both halves: 599 seconds is under ten minutes and gives
    // 1:05, while 754 pads the same second to 01:05.
    QTest::newRow("m:ss") << 599 << 65 << false << "1:05/9:59";
    QTest::newRow("mm:ss") << 754 << 65 << false << "01:05/12:34";
    // 754 - 65 = 689 seconds left, which is 11:29.
    QTest::newRow("mm:ss left") << 754 << 65 << true << "-11:29/12:34";
    QTest::newRow("left at 0") << 754 << 0 << true << "-12:34/12:34";
    QTest::newRow("h:mm:ss") << 3600 << 65 << false << "0:01:05/1:00:00";
  }
  void time() {
    QFETCH(int, duration);
    QFETCH(int, second);
    QFETCH(bool, remain);
    QFETCH(QString, text);
    LTime t;
    QCOMPARE(t.text(), QString("00:00:00"));
    t.Duration(duration);
    t.remain = remain;
    t.Playing(second);
    QCOMPARE(t.text(), text);
  }

  void timeToggle() {
    LTime t;
    t.Duration(754);
    t.Playing(65);
    // The click alone has to rewrite the label, since no Playing() follows it.
    QTest::mouseClick(&t, Qt::LeftButton);
    QCOMPARE(t.text(), QString("-11:29/12:34"));
    QTest::mouseClick(&t, Qt::LeftButton);
    QCOMPARE(t.text(), QString("01:05/12:34"));
  }

  void mute() {
    WGain* gain = main->foot->gain;
    // Starting from 30 keeps the earlier volume distinct from the 50 expected after unmuting.
    gain->slider->setValue(30);
    gain->mute->click();
    QCOMPARE(gain->slider->value(), 0);
    QCOMPARE(CONFS->pgain, 0);
    // Unmuting returns to 50, not to the value before.
    gain->mute->click();
    QCOMPARE(gain->slider->value(), 50);
    QCOMPARE(CONFS->pgain, 50);
  }

  void volumeIcon_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("inner");
    QTest::addColumn<bool>("outer");
    QTest::newRow("0") << 0 << false << false;
    QTest::newRow("50") << 50 << true << false;
    QTest::newRow("100") << 100 << true << true;
  }
  void volumeIcon() {
    QFETCH(int, value);
    QFETCH(bool, inner);
    QFETCH(bool, outer);
    WGain* gain = main->foot->gain;
    gain->slider->setValue(value);
    // On the icon's 24-unit grid the inner wave crosses x = 17.5, the outer x = 22.5, both at
    // mid height; drawn at 48 pixels.
    const QImage img = gain->mute->icon().pixmap(48, 48).toImage();
    // The columns and the row probed below fit only an image of exactly 48 by 48 pixels.
    QCOMPARE(img.size(), QSize(48, 48));
    // Two pixels per unit put the waves at x = 35 and x = 45 on row 24. Looking two pixels to
    // either side allows for antialiasing, and 45 + 2 = 47 is still the last column.
    auto ink = [&img](int x) {
      for (int dx = -2; dx <= 2; ++dx)
        if (qAlpha(img.pixel(x + dx, 24)) > 128) return true;
      return false;
    };
    QCOMPARE(ink(35), inner);
    QCOMPARE(ink(45), outer);
  }

  void chapter_data() {
    QTest::addColumn<int>("second");
    QTest::addColumn<QString>("title");
    // A chapter begins on its own start second, and the last one has no end, hence the row for
    // 4000.
    QTest::newRow("59") << 59 << "one";
    QTest::newRow("60") << 60 << "two";
    QTest::newRow("299") << 299 << "two";
    QTest::newRow("300") << 300 << "three";
    QTest::newRow("4000") << 4000 << "three";
  }
  void chapter() {
    QFETCH(int, second);
    QFETCH(QString, title);
    const Chapters chapters{{"one", 0}, {"two", 60}, {"three", 300}};
    WFoot* foot = main->foot;
    foot->chapters = &chapters;
    // Clears the chapter left by an earlier row, whose list no longer exists.
    foot->chapter = nullptr;
    foot->Playing(second);
    QVERIFY(!foot->chap->isHidden());
    // U+200F, the right-to-left mark, goes in front so that a Latin title is also laid out from
    // the right.
    QCOMPARE(foot->chap->text(), QChar(0x200F) + title);
    QCOMPARE(foot->chapter->title, title);
    foot->chapters = nullptr;
  }

  // A chapter name from the service is shown as written, never as markup.
  void plainChapter_data() { Markup::Rows(); }
  void plainChapter() {
    QFETCH(QString, name);
    Markup markup;
    const Chapters chapters{{name, 0}};
    WFoot* foot = main->foot;
    foot->chapters = &chapters;
    foot->chapter = nullptr;
    foot->Playing(1);
    // Both pointers are cleared before the comparisons, because a failing one returns at once and
    // the list is local.
    foot->chapters = nullptr;
    foot->chapter = nullptr;
    QCOMPARE(foot->chap->text(), QChar(0x200F) + name);
    QVERIFY(Markup::Literal(foot->chap));
  }

  void chapterBeforeFirst() {
    const Chapters chapters{{"ten", 10}};
    WFoot* foot = main->foot;
    foot->chapters = &chapters;
    foot->Playing(10);
    QVERIFY(!foot->chap->isHidden());
    // Going back from second 10 to 9 makes the label disappear after it was shown, as a backward
    // seek would.
    foot->Playing(9);
    QVERIFY(foot->chap->isHidden());
    QVERIFY(!foot->chapter);
    foot->chapters = nullptr;
  }

  void seekFollows() {
    WFoot* foot = main->foot;
    // A slider clamps its value to its range, so 40 needs the larger maximum. The spy comes after
    // this, so that only Playing() is watched.
    foot->seek->setMaximum(100);
    QSignalSpy asked(foot->seek, &QSlider::valueChanged);
    foot->Playing(40);
    QCOMPARE(foot->seek->value(), 40);
    // Following playback never asks for a seek; a held slider is left alone.
    QVERIFY(asked.isEmpty());
    foot->seeking = true;
    foot->Playing(41);
    QCOMPARE(foot->seek->value(), 40);
    foot->seeking = false;
    // Shrinking the range to zero also brings the value back to 0 for whatever runs next.
    foot->seek->setMaximum(0);
  }
};

// Widgets need a full QApplication, which this macro creates and initTestCase() hands to
// Main::Frame().
QTEST_MAIN(TstPlayer)
#include "tst_player.moc"
