// The pointer over the real seek bar of a playing media in a real window on the X server: the
// preview shows the key picture and the time of the second a press there would seek to, the
// chapter's title on and after a chapter's gap, the time alone beyond the playable part and for
// audio; a stop takes it away with the media's pictures. No request is made for any of it.
#include "support/Need.h"
#include "support/Stand.h"
#include "support/TestEnv.h"
#include "engine/Sink.h"

#include "app/Main.h"
#include "library/WMedia.h"
#include "playback/Decoder.h"
#include "playback/Downloader.h"
#include "previews/Preview.h"
#include "previews/Previews.h"
#include "previews/WPreview.h"
#include "window/LTime.h"
#include "window/WFoot.h"
#include "window/WMain.h"
#include "window/WSlider.h"
#include "control/Controller.h"
#include "window/Win.h"

#include <QApplication>
#include <QHelpEvent>
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QTime>
#include <QToolTip>
#include <QUrlQuery>

#include <cmath>
#include <memory>

namespace {

const QByteArray kLid = QByteArray::fromHex("aaaaaaaaaaaaaaaaaaaaaaaa");
const QByteArray kCid = QByteArray::fromHex("cccccccccccccccccccccccc");

// The column of the last pointer move a widget received: moving the real pointer is answered
// by the X server later, and a slow run would otherwise read what the move before showed.
class Moves : public QObject {
public:
  int x = -1;

protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseMove) x = static_cast<QMouseEvent*>(e)->pos().x();
    return false;
  }
};

}  // namespace

class TstSeekHover : public QObject {
  Q_OBJECT

  TestEnv env;
  Stand stand;
  QTemporaryDir course;
  std::unique_ptr<Win> win;
  QWidget rows;
  Moves moves;
  int serial = 0;

  // A media row whose cache file holds the first `keep` bytes of clip (all of it when negative),
  // with chapters at the start and in the middle.
  WMedia* Media(const QString& clip, int seconds, bool audio, qint64 keep = -1) {
    const QString hex = QString("%1").arg(++serial, 24, 16, QChar('0'));
    const QString file = course.filePath(hex + ".kivo");
    QFile in(clip), out(file);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return nullptr;
    const QByteArray bytes = in.readAll();
    out.write(keep < 0 ? bytes : bytes.left(int(keep)));
    out.close();
    QJsonObject item{{"_id", hex},
                     {"type", audio ? "aud" : "vid"},
                     {"name", "Clip"},
                     {"time", seconds * 1000},
                     {"size", QJsonArray{bytes.size(), 0}},
                     {"cdn", QJsonArray{1, 0}},
                     {"items", QJsonArray{QJsonObject{{"name", "Intro"}, {"time", 0}},
                                          QJsonObject{{"name", "Middle"}, {"time", seconds / 2}}}}};
    auto* m = new WMedia(serial, item, nullptr, nullptr, nullptr, QDir(course.path()));
    m->setParent(&rows);
    return m;
  }

  void Play(WMedia* m) {
    win->Start(m);
    // A minute: under ThreadSanitizer a start takes 15 to 25 s of a busy core here (its shadow
    // memory work on every picture's buffers), not a wait.
    QTRY_VERIFY_WITH_TIMEOUT(win->main->started && win->content == m && win->ctl->playing, 60000);
    // Still: the seek bar's handle stays where it is while the pointer moves.
    win->PlayTog();
    QVERIFY(!win->ctl->playing);
  }

  WSlider* Seek() const { return win->main->foot->seek; }
  WPreview* View() const { return win->previews->view; }

  // The pointer to column x of the seek bar; the slider has taken in where it is too.
  void Hover(int x) {
    QTest::mouseMove(Seek(), QPoint(x, Seek()->height() / 2));
    QTRY_COMPARE(moves.x, x);
    QTRY_VERIFY(View()->isVisible());
  }

private slots:
  void initTestCase() {
    NEED(Sink::Available(), "a PulseAudio server");
    NEED(!qEnvironmentVariableIsEmpty("DISPLAY"), "an X server");
    Main::Frame(*qobject_cast<QApplication*>(qApp));
    QVERIFY(env.Open());
    QVERIFY(stand.Up());
    win = std::make_unique<Win>();
    win->folder = QDir(course.path());
    win->ctl->decoder->folder = win->folder;
    win->lid = kLid;
    win->cid = kCid;
    win->Surface();
    win->resize(900, 600);
    win->show();
    QVERIFY(QTest::qWaitForWindowExposed(win.get()));
    Seek()->installEventFilter(&moves);
  }

  void cleanup() {
    QTest::mouseMove(win->main, QPoint(10, 10));
    moves.x = -1;
    win->Stop(false, false);
    QTRY_COMPARE_WITH_TIMEOUT(win->ctl->decoder->Pending(), 0, 10000);
  }

  void pictureAndTime() {
    Play(Media(PREVIEW_MEDIA "/bbb.kivo", 60, false));
    WSlider* seek = Seek();
    // The pointer at 40 s: a scene that starts at 31.9 s.
    int x = 0;
    while (x < seek->width() && Previews::Second(seek, x) < 40) ++x;
    Hover(x);
    QCOMPARE(View()->time->text(), QString("0:40"));
    QVERIFY(View()->title->isVisible());
    QCOMPARE(View()->title->text(), QChar(0x200F) + QString("Middle"));
    QTRY_VERIFY(View()->picture->isVisible());
    const QPixmap picture = View()->picture->pixmap(Qt::ReturnByValue);
    QCOMPARE(picture.size(), QSize(Preview::Width, 108));
    // Above the pointer, inside the player view.
    const QPoint pointer = seek->mapTo(win->main, QPoint(x, 0));
    QVERIFY(View()->geometry().bottom() < pointer.y());
    QVERIFY(View()->geometry().left() <= pointer.x() && View()->geometry().right() >= pointer.x());
    QVERIFY(win->main->rect().contains(View()->geometry()));
    win->grab().save("/tmp/orvane-preview-hover.png");

    // The second shown is the one a press there seeks to: around a second's edge and across.
    for (int column : {x - 3, x - 2, x - 1, x, x + 1, x + 2, 0, seek->width() / 3, seek->width() - 1}) {
      Hover(column);
      const QString shown = View()->time->text();
      QTest::mousePress(seek, Qt::LeftButton, {}, QPoint(column, seek->height() / 2));
      QVERIFY2(shown == QTime(0, 0).addSecs(seek->sliderPosition()).toString("m:ss"),
               qPrintable(QString("column %1: %2 shown, %3 pressed")
                              .arg(column)
                              .arg(shown)
                              .arg(seek->sliderPosition())));
      QTest::mouseRelease(seek, Qt::LeftButton, {}, QPoint(column, seek->height() / 2));
    }

    // Leaving the bar takes the preview away.
    QTest::mouseMove(win->main, QPoint(10, 10));
    QTRY_VERIFY(!View()->isVisible());
  }

  // The chapter at 30 s of 60 leaves its gap of two columns in the band's middle: the title on
  // the gap and after it is the new chapter's, the one before the gap the first chapter's.
  void chapterTitle_data() {
    QTest::addColumn<int>("offset");  // from the gap's first column
    QTest::addColumn<QString>("title");
    QTest::newRow("before the gap") << -1 << "Intro";
    QTest::newRow("first column of the gap") << 0 << "Middle";
    QTest::newRow("second column of the gap") << 1 << "Middle";
    QTest::newRow("after the gap") << 2 << "Middle";
  }
  void chapterTitle() {
    QFETCH(int, offset);
    QFETCH(QString, title);
    Play(Media(PREVIEW_MEDIA "/bbb.kivo", 60, false));
    WSlider* seek = Seek();
    // The gap as painted: the band's columns in the bar's middle half that none of its colours
    // covers.
    QTest::mouseMove(win->main, QPoint(10, 10));
    const QImage band = seek->grab().toImage();
    QList<int> gaps;
    for (int c = seek->width() / 4; c < seek->width() * 3 / 4; ++c) {
      const QColor p = band.pixelColor(c, seek->height() / 2 - 1);
      if (p != seek->track && p != seek->playable && p != seek->played) gaps << c;
    }
    QCOMPARE(gaps.size(), 2);
    QCOMPARE(gaps[1], gaps[0] + 1);
    const int gap = gaps[0];
    Hover(gap + offset);
    QCOMPARE(View()->title->text(), QChar(0x200F) + title);
    // The preview tells the title: the bar's own chapter tool tip does not come.
    QHelpEvent tip(QEvent::ToolTip, QPoint(gap + offset, 4), seek->mapToGlobal(QPoint(gap, 4)));
    QApplication::sendEvent(seek, &tip);
    QVERIFY(!QToolTip::isVisible());
  }

  // A cache file half downloaded, whose download hangs: beyond what is there the time shows
  // alone, the worker is not asked, and nothing is requested but the download's continuation
  // where the file ends (tried again after each transfer timeout: how often depends on how
  // slowly the run goes).
  void beyondTheDownload() {
    svc::Fault stall;
    stall.stall = true;
    stand->AddFault("dl*", "*", stall);
    auto noFaults = qScopeGuard([this] { stand->ClearFaults(); });
    win->ctl->decoder->downloader->Base(Win::BasePath(kLid, "key", kCid));
    const qint64 half = QFileInfo(PREVIEW_MEDIA "/bbb.kivo").size() / 2;
    Play(Media(PREVIEW_MEDIA "/bbb.kivo", 60, false, half));
    WSlider* seek = Seek();
    QVERIFY2(seek->fraction > 0.3 && seek->fraction < 0.7, qPrintable(QString::number(seek->fraction)));
    auto from = [this] {
      QSet<QString> at;
      for (const svc::Request& r : stand->Log())
        if (r.host.startsWith("dl")) at << QUrlQuery(r.query).queryItemValue("bytes");
      return at;
    };
    const QSet<QString> continuation{QString::number(half)};
    QTRY_COMPARE(from(), continuation);
    const int before = win->previews->worker->decoded;
    const int far = seek->width() * 9 / 10;
    Hover(far);
    QCOMPARE(View()->time->text(), QString("0:%1").arg(Previews::Second(seek, far)));
    QTest::qWait(300);
    QVERIFY(View()->picture->isHidden());
    QCOMPARE(win->previews->worker->decoded.load(), before);
    // Back inside what is there, the picture comes.
    Hover(seek->width() / 4);
    QTRY_VERIFY(View()->picture->isVisible());
    QCOMPARE(from(), continuation);
  }

  void audioShowsTheTimeAlone() {
    Play(Media(KIVO_MEDIA "/a.kivo", 3, true));
    const int before = win->previews->worker->decoded;
    Hover(Seek()->width() / 2);
    QVERIFY(!View()->time->text().isEmpty());
    QTest::qWait(300);
    QVERIFY(View()->picture->isHidden());
    QCOMPARE(win->previews->worker->decoded.load(), before);
  }

  void stopDropsThePreview() {
    Play(Media(PREVIEW_MEDIA "/bbb.kivo", 60, false));
    Hover(Seek()->width() / 3);
    QTRY_VERIFY(View()->picture->isVisible());
    QVERIFY(win->previews->worker->held.load() > 0);
    win->Stop(false, false);
    QVERIFY(!View()->isVisible());
    QTRY_COMPARE(win->previews->worker->held.load(), qint64(0));
  }
};

QTEST_MAIN(TstSeekHover)
#include "tst_seekhover.moc"
