// Playback control in a real window with the real decoder: which starts are honoured, resume
// positions, watched ranges, speed and its notice, errors on the overlay and its actions,
// removal, seeking, the picture's place, covers, display sleep and the shutdown.
#include "support/Need.h"
#include "engine/Sink.h"
#include "platform/FakeSaver.h"
#include "support/Markup.h"
#include "support/TestEnv.h"

#include "app/WDialog.h"
#include "library/WExam.h"
#include "library/SCourse.h"
#include "library/WMedia.h"
#include "library/WSide.h"
#include "library/WText.h"
#include "playback/MVideoC.h"
#include "playback/Decoder.h"
#include "playback/Downloader.h"
#include "playback/MVideo.h"
#include "playback/Player.h"
#include "progress/Seen.h"
#include "window/BButton.h"
#include "window/LTime.h"
#include "window/MError.h"
#include "window/MLoad.h"
#include "window/MImage.h"
#include "window/MText.h"
#include "window/WFoot.h"
#include "window/WGain.h"
#include "window/WMain.h"
#include "window/WRate.h"
#include "window/WSlider.h"
#include "control/Controller.h"
#include "window/Win.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QElapsedTimer>
#include <QScopeGuard>

#include <atomic>
#include <functional>
#include <memory>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

const QByteArray kLid = QByteArray::fromHex("aaaaaaaaaaaaaaaaaaaaaaaa");
const QByteArray kCid = QByteArray::fromHex("cccccccccccccccccccccccc");

QString Clip(const QString& name) {
  return QString(name == "long.kivo" ? CONTROL_MEDIA : KIVO_MEDIA) + "/" + name;
}

}  // namespace

class TstControl : public QObject {
  Q_OBJECT

  TestEnv env;
  QTemporaryDir course;
  std::unique_ptr<Win> win;
  std::unique_ptr<FakeSaver> saver;
  QWidget rows;
  int serial = 0;

  // A media row whose complete cache file is a copy of `clip`.
  WMedia* Media(const QString& clip, bool audio = false, WExam* preq = nullptr) {
    const QString hex = QString("%1").arg(++serial, 24, 16, QChar('0'));
    const QString file = course.filePath(hex + ".kivo");
    QFile::remove(file);
    QFile::copy(Clip(clip), file);
    const int seconds = clip == "long.kivo" ? 60 : clip == "a.kivo" ? 3 : 4;
    QJsonObject item{{"_id", hex},
                     {"type", audio ? "aud" : "vid"},
                     {"name", "Clip " + clip},
                     {"time", seconds * 1000},
                     {"size", QJsonArray{QFileInfo(file).size(), 0}},
                     {"cdn", QJsonArray{1, 0}},
                     {"items", QJsonArray{QJsonObject{{"name", "Intro"}, {"time", 0}},
                                          QJsonObject{{"name", "Middle"}, {"time", 2}}}}};
    auto* m = new WMedia(serial, item, nullptr, preq, nullptr, QDir(course.path()));
    m->setParent(&rows);
    return m;
  }

  void Play(WMedia* m) {
    win->Start(m);
    QTRY_VERIFY_WITH_TIMEOUT(win->main->started && win->content == m && win->ctl->playing, 10000);
  }

  // Waits for the decoder to report second `s` or later.
  void Reach(int s) { QTRY_VERIFY_WITH_TIMEOUT(win->ctl->second >= s, 15000); }

  QList<WDialog*> Dialogs() {
    QList<WDialog*> open;
    for (WDialog* d : win->findChildren<WDialog*>())
      if (d->isVisible()) open << d;
    return open;
  }
  static QString Message(WDialog* d) {
    auto* label = qobject_cast<QLabel*>(d->body);
    return label ? label->text() : QString();
  }
  static QPushButton* Button(WDialog* d, const QString& text) {
    for (QPushButton* b : d->findChildren<QPushButton*>())
      if (b->text() == text) return b;
    return nullptr;
  }

  int Uploads() {
    QSqlQuery q("SELECT COUNT(*) FROM uploads");
    q.next();
    return q.value(0).toInt();
  }
  QByteArray LastUpload() {
    QSqlQuery q("SELECT body FROM uploads ORDER BY id DESC LIMIT 1");
    return q.next() ? q.value(0).toByteArray() : QByteArray();
  }

private slots:
  void initTestCase() {
    NEED(Sink::Available(), "a PulseAudio server");
    Main::Frame(*qobject_cast<QApplication*>(qApp));
    QVERIFY(env.Open());
    CONFS->pratea = true;
    if (QDBusConnection::sessionBus().isConnected()) {
      saver = std::make_unique<FakeSaver>();
      QVERIFY(saver->Up());
    }
    win = std::make_unique<Win>();
    win->folder = QDir(course.path());
    win->ctl->decoder->folder = win->folder;
    win->lid = kLid;
    win->cid = kCid;
    win->Surface();
    QVERIFY(win->main->video);
  }

  void cleanup() {
    for (WDialog* d : Dialogs()) delete d;
    win->main->cover.clear();
    win->Stop(false, false);
    QTRY_COMPARE_WITH_TIMEOUT(win->ctl->decoder->Pending(), 0, 10000);
    CONFS->pcont = true;
    CONFS->ppause = false;
    CONFS->pratea = true;
  }

  void ignoredStarts() {
    WMedia* a = Media("av.kivo");
    Play(a);
    win->Start(a);
    QCOMPARE(win->content, a);
    QVERIFY(!win->ctl->decoder->stop);
    QCOMPARE(win->ctl->decoder->Pending(), 1);

    // Two starts pending behind a call that holds the decoder thread: a third is ignored.
    win->Stop(false, false);
    QTRY_COMPARE(win->ctl->decoder->Pending(), 0);
    std::atomic<bool> go{false};
    QMetaObject::invokeMethod(win->ctl->decoder, [&go] {
      while (!go) QThread::msleep(5);
    });
    WMedia* b = Media("av.kivo");
    WMedia* c = Media("av.kivo");
    WMedia* d = Media("av.kivo");
    win->Start(b);
    win->Start(c);
    QCOMPARE(win->ctl->decoder->Pending(), 2);
    win->Start(d);
    QCOMPARE(win->content, c);
    QCOMPARE(win->media, c);
    QCOMPARE(win->ctl->decoder->Pending(), 2);
    // One stop cancels the starts still waiting in the queue too: neither plays.
    win->ctl->decoder->Stop();
    go = true;
    QTRY_COMPARE_WITH_TIMEOUT(win->ctl->decoder->Pending(), 0, 10000);
    QVERIFY(!win->ctl->decoder->Opened());
    QVERIFY(!win->ctl->decoder->player->running);
  }

  // A media that starts pauses the download list for its file; its stop resumes the list.
  void pausesTheDownloadList() {
    SDownloads* list = win->side->downloads;
    QVERIFY(!list->paused);
    Play(Media("av.kivo"));
    QVERIFY(list->paused);
    win->Stop(false, false);
    QVERIFY(!list->paused);
  }

  void resume_data() {
    QTest::addColumn<bool>("pcont");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("start");
    QTest::newRow("pcont off") << false << 5 << 0;
    QTest::newRow("nothing stored") << true << -1 << 0;
    QTest::newRow("resumes") << true << 5 << 5;
    QTest::newRow("31 s before the end") << true << 29 << 29;
    QTest::newRow("30 s before the end") << true << 30 << 0;
  }
  void resume() {
    QFETCH(bool, pcont);
    QFETCH(int, stored);
    QFETCH(int, start);
    WMedia* m = Media("long.kivo");
    if (stored >= 0) {
      QSqlQuery q;
      q.prepare("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)");
      q.addBindValue(m->id);
      q.addBindValue(stored);
      QVERIFY(q.exec());
    }
    CONFS->pcont = pcont;
    int first = -1;
    QMetaObject::Connection c = connect(win->ctl->decoder, &Decoder::Playing, this, [&](int s, bool) {
      if (s >= 0 && first < 0) first = s;
    });
    Play(m);
    QTRY_VERIFY_WITH_TIMEOUT(first >= 0, 10000);
    disconnect(c);
    // Sound interleaved before the picture sought to may belong to the second before.
    QVERIFY2(start == 0 ? first == 0 : first >= start - 1 && first <= start,
             qPrintable(QString::number(first)));
    // A complete cache file: the whole seek bar is playable.
    QTRY_COMPARE(win->main->foot->seek->fraction, 1.0);

    // The position is stored at the stop whatever "pcont" says.
    Reach(start + 1);
    win->Stop(false, false);
    QVERIFY(TestEnv::Resume(m->id) >= start + 1);
  }

  // A playback that never began (its file cannot be opened, or it is stopped before its first
  // second) leaves the stored position as it was, also through the housekeeping tick.
  void keepsResumeOfFailedStart_data() {
    QTest::addColumn<bool>("damaged");
    QTest::newRow("cannot open") << true;
    QTest::newRow("stopped before its first second") << false;
  }
  void keepsResumeOfFailedStart() {
    QFETCH(bool, damaged);
    WMedia* m = damaged ? Damaged() : Media("long.kivo");
    QVERIFY(m);
    QSqlQuery q;
    q.prepare("REPLACE INTO metas (id, key, num) VALUES (?, 0, 42)");
    q.addBindValue(m->id);
    QVERIFY(q.exec());
    win->Start(m);
    for (int i = 0; i < Checkpoint::Every; ++i) win->Tick();
    if (damaged)
      QTRY_VERIFY_WITH_TIMEOUT(win->main->error->isVisible(), 10000);
    else
      win->Stop(false, false);
    QCOMPARE(TestEnv::Resume(m->id), 42);
  }

  // The media's end stores its ranges and tells the rows at once, as a stop does, so that its
  // check, share and segment count need not wait for the next content.
  void progressAtEnd_data() {
    QTest::addColumn<bool>("ends");
    QTest::newRow("ends") << true;
    QTest::newRow("stops") << false;
  }
  void progressAtEnd() {
    QFETCH(bool, ends);
    CONFS->pcont = false;
    WMedia* m = Media("long.kivo");
    Play(m);
    QSignalSpy changed(win->seen, &Seen::Changed);
    win->ctl->Heard(0, true, win->ctl->serial);
    for (int s = 1; s <= 59; ++s) win->ctl->Heard(s, false, win->ctl->serial);
    if (ends)
      win->ctl->Heard(-2, false, win->ctl->serial);
    else
      win->Stop(false, false);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed[0][2].toByteArray(), m->id);
    QCOMPARE(Seen::Load(m->id), (Watched::Ranges{{0, 12}}));
  }

  void ranges_data() {
    QTest::addColumn<QList<int>>("seconds");  // -n: the first report after a seek to n
    QTest::addColumn<QByteArray>("pairs");
    QList<int> five, six, example, late;
    for (int s = 0; s <= 5; ++s) five << s;
    six = five + QList<int>{6};
    for (int s = 0; s <= 47; ++s) example << s;
    example << -120;
    for (int s = 121; s <= 200; ++s) example << s;
    for (int s = 0; s <= 10; ++s) late << s;
    late << -100 << 101 << 102 << 103 << 104 << 105;
    QTest::newRow("0-5 s") << five << QByteArray();
    QTest::newRow("0-6 s") << six << QByteArray::fromHex("00000001");
    QTest::newRow("0-47 s, 120-200 s") << example << QByteArray::fromHex("0000000900180028");
    QTest::newRow("5 s after a seek") << late << QByteArray::fromHex("00000002");
  }
  void ranges() {
    QFETCH(QList<int>, seconds);
    QFETCH(QByteArray, pairs);
    CONFS->pcont = false;
    WMedia* m = Media("long.kivo");
    Play(m);
    const int before = Uploads();
    // The reports as the decoder sends them, with nothing of the real playback in between.
    win->ctl->Heard(0, true, win->ctl->serial);
    for (int s : seconds) win->ctl->Heard(qAbs(s), s < 0, win->ctl->serial);
    win->Stop(false, false);
    if (pairs.isEmpty()) {
      QCOMPARE(Uploads(), before);
      return;
    }
    QCOMPARE(Uploads(), before + 1);
    QCOMPARE(LastUpload().toHex(),
             (QByteArray::fromHex("6e02") + kLid + kCid + m->id + pairs).toHex());
    QCOMPARE(win->ctl->second, 0);
    QCOMPARE(win->ctl->rangeStart, 0);
    QVERIFY(win->ctl->ranges.isEmpty());
  }

  void speed_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("notice");
    QTest::newRow("0") << 0 << "0.5x" << false;
    QTest::newRow("5") << 5 << "1.0x" << false;
    QTest::newRow("6") << 6 << "1.1x" << true;
    QTest::newRow("35") << 35 << "4.0x" << true;
  }
  void speed() {
    QFETCH(int, value);
    QFETCH(QString, label);
    QFETCH(bool, notice);
    CONFS->pratea = false;
    win->Rate(value);
    QCOMPARE(win->main->foot->rate->label->text(), label);
    double applied = 0;
    QVERIFY(win->ctl->decoder->tempo.Take(applied));
    QCOMPARE(applied, 0.5 + 0.1 * value);
    QCOMPARE(CONFS->prate, value);
    const QList<WDialog*> open = Dialogs();
    QCOMPARE(open.size(), notice ? 1 : 0);
    if (notice) QCOMPARE(Message(open[0]), QString("<div>Rate Computation.</div>"));
  }

  void speedNoticeAcknowledged() {
    CONFS->pratea = false;
    win->Rate(6);
    QCOMPARE(Dialogs().size(), 1);
    Button(Dialogs()[0], "Understand")->click();
    QTRY_COMPARE(Dialogs().size(), 0);
    QVERIFY(CONFS->pratea);
    QSqlQuery q("SELECT val FROM configs WHERE key = 'pratea'");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toByteArray(), QByteArray("1"));
    win->Rate(12);
    win->Rate(35);
    QCOMPARE(Dialogs().size(), 0);
    win->Rate(5);
  }

  // A cache file whose present part is not a kivo container: opening it fails. (One of the full
  // size would be fetched again.) One byte short of a clip larger than the reader's look-ahead,
  // so that the reader opens it at once.
  WMedia* Damaged() {
    WMedia* m = Media("long.kivo");
    QFile f(win->folder.filePath(m->item.Name(false) + ".kivo"));
    if (!f.open(QIODevice::WriteOnly)) return nullptr;
    f.write(QByteArray(int(m->item.size[0]) - 1, 'x'));
    return m;
  }
  // Which of Retry, Redownload and Go to Exam the overlay offers.
  QList<bool> Offers() const {
    MError* e = win->main->error;
    return {e->retry->isVisibleTo(e), e->redownload->isVisibleTo(e), e->toExam->isVisibleTo(e)};
  }

  void retryAfterError() {
    WMedia* m = Damaged();
    QVERIFY(m);
    MError* error = win->main->error;
    win->Start(m);
    QTRY_VERIFY_WITH_TIMEOUT(error->isVisible(), 10000);
    QVERIFY(error->message->text().startsWith("App Play 602-"));
    QCOMPARE(Offers(), (QList<bool>{true, true, false}));
    QVERIFY(!win->content);
    QVERIFY(!win->media);
    QVERIFY(!win->ctl->playing);
    QVERIFY(win->side->isVisible());
    QVERIFY(Dialogs().isEmpty());

    const QString file = win->folder.filePath(m->item.Name(false) + ".kivo");
    QVERIFY(QFile::remove(file));
    QVERIFY(QFile::copy(Clip("long.kivo"), file));
    error->retry->click();
    QTRY_VERIFY_WITH_TIMEOUT(win->content == m && win->main->started, 10000);
    QVERIFY(error->isHidden());
  }

  // The failed media's row deleted (a rebuilt course view): Retry and Redownload do nothing.
  void retryAfterRowDeleted() {
    WMedia* m = Damaged();
    QVERIFY(m);
    MError* error = win->main->error;
    win->Start(m);
    QTRY_VERIFY_WITH_TIMEOUT(error->isVisible(), 10000);
    // The failed start ends once its download has stopped (the file is partial).
    QTRY_COMPARE(win->ctl->decoder->Pending(), 0);
    const QString file = win->folder.filePath(m->item.Name(false) + ".kivo");
    delete m;
    error->retry->click();
    error->redownload->click();
    QVERIFY(!win->content);
    QCOMPARE(win->ctl->decoder->Pending(), 0);
    QVERIFY(QFile::exists(file));
    QVERIFY(error->isVisible());
  }

  void prerequisite() {
    QJsonObject item{{"_id", "eeeeeeeeeeeeeeeeeeeeeeee"}, {"type", "exm"}, {"name", "Exam"}};
    auto* exam = new WExam(1, item, nullptr, nullptr, QJsonObject());
    exam->setParent(&rows);
    exam->passed = false;
    WMedia* m = Media("av.kivo", false, exam);
    MError* error = win->main->error;
    win->Start(m);
    QVERIFY(!win->content);
    QCOMPARE(win->exam, exam);
    QCOMPARE(win->ctl->decoder->Pending(), 0);
    QVERIFY(error->isVisible());
    QCOMPARE(error->message->text(), QString("App Exam."));
    QCOMPARE(Offers(), (QList<bool>{false, false, true}));
    QVERIFY(!error->link->isVisibleTo(error));
    error->toExam->click();
    QCOMPARE(win->content, exam);
    QCOMPARE(win->exam, exam);
    QVERIFY(!win->main->side->isHidden());
    QVERIFY(error->isHidden());

    exam->passed = true;
    Play(m);
  }

  void remove() {
    WMedia* a = Media("av.kivo");
    WMedia* b = Media("av.kivo");
    auto files = [this](WMedia* m) {
      return QStringList{win->folder.filePath(m->item.Name(false) + ".kivo"),
                         win->folder.filePath(m->item.Name(true) + ".kivo")};
    };
    for (WMedia* m : {a, b}) QFile::copy(Clip("av.kivo"), files(m)[1]);
    Play(a);
    win->Remove(b);
    for (const QString& f : files(b)) QVERIFY(!QFile::exists(f));
    QCOMPARE(win->content, a);
    QVERIFY(!win->ctl->decoder->stop);
    QVERIFY(win->ctl->decoder->player->playing);

    win->Remove(a);
    QVERIFY(!win->content);
    QVERIFY(win->ctl->decoder->stop);
    QTRY_COMPARE_WITH_TIMEOUT(win->ctl->decoder->Pending(), 0, 10000);
    for (const QString& f : files(a)) QVERIFY(!QFile::exists(f));
  }

  // A media with nothing in the cache and no host to reach (no proxy: the hosts' names, under
  // a reserved domain, resolve nowhere): the overlay says so with Retry and Cancel, and Cancel
  // ends the playback as a stop does.
  void offline() {
    WMedia* m = Media("av.kivo");
    QVERIFY(QFile::remove(win->folder.filePath(m->item.Name(false) + ".kivo")));
    win->Start(m);
    MLoad* load = win->main->load;
    QTRY_VERIFY_WITH_TIMEOUT(!load->retry->isHidden(), 15000);
    QVERIFY(!load->isHidden());
    QCOMPARE(load->status->text(), QString("You are offline"));
    QVERIFY(!load->cancel->isHidden());
    const int asked = win->ctl->decoder->downloader->attempts;
    load->retry->click();
    QTRY_VERIFY(win->ctl->decoder->downloader->attempts > asked);
    QCOMPARE(win->content, m);
    load->cancel->click();
    QVERIFY(!win->content);
    QVERIFY(win->ctl->decoder->stop);
    QVERIFY(load->isHidden());
    QTRY_COMPARE_WITH_TIMEOUT(win->ctl->decoder->Pending(), 0, 10000);
  }

  void seeks() {
    CONFS->pcont = false;
    Play(Media("long.kivo"));
    Reach(1);
    QTest::keyClick(win.get(), Qt::Key_Right);
    QTRY_VERIFY_WITH_TIMEOUT(win->ctl->second >= 10 && win->ctl->second <= 13, 10000);
    Reach(13);
    QTest::keyClick(win.get(), Qt::Key_Left);
    QTRY_VERIFY_WITH_TIMEOUT(win->ctl->second >= 3 && win->ctl->second <= 6, 10000);
    win->main->foot->seek->setValue(30);
    QTRY_VERIFY_WITH_TIMEOUT(win->ctl->second >= 30 && win->ctl->second <= 32, 10000);
    QTRY_COMPARE(win->main->foot->seek->value(), win->ctl->second);
  }

  // With the keyboard alone while a media plays: Space on the player area pauses and plays;
  // Tab walks the foot bar's controls in order (the volume and speed sliders open for it), the
  // bars stay while one of them has the focus, the seek bar's arrows seek, and the player area
  // has its keys again afterwards.
  void keyboard() {
    CONFS->pcont = false;
    win->activateWindow();
    QApplication::setActiveWindow(win.get());
    QVERIFY(QTest::qWaitForWindowActive(win.get()));
    Play(Media("long.kivo"));
    Reach(1);
    WMain* main = win->main;
    WFoot* foot = main->foot;
    main->setFocus();
    QTest::keyClick(main, Qt::Key_Space);
    QVERIFY(!win->ctl->playing);
    QTest::keyClick(main, Qt::Key_Space);
    QVERIFY(win->ctl->playing);

    for (int i = 0; i < 20 && win->focusWidget() != foot->seek; ++i)
      QTest::keyClick(win->focusWidget(), Qt::Key_Tab);
    QList<QWidget*> walked;
    for (int i = 0; i < 6; ++i) {
      walked << win->focusWidget();
      QTest::keyClick(win->focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(walked, QList<QWidget*>({foot->seek, foot->play, foot->gain->mute, foot->gain->slider,
                                      foot->rate->slider, foot->side}));
    // Back from beyond the bar: the sliders open again as the keys come in.
    QTest::keyClick(win->focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(win->focusWidget(), Qt::Key_Backtab);
    QCOMPARE(win->focusWidget(), foot->rate->slider);
    QVERIFY(foot->rate->slider->isVisible());
    // Idle ticks while playing: the bar holding the focus stays.
    for (int i = 0; i < 3; ++i) main->Controls(false);
    QVERIFY(foot->isVisible());

    foot->seek->setFocus();
    QVERIFY(foot->gain->slider->isVisible());
    Reach(3);
    const int from = win->ctl->second;
    QTest::keyClick(foot->seek, Qt::Key_Right);
    QTRY_VERIFY_WITH_TIMEOUT(win->ctl->second >= from + 9 && win->ctl->second <= from + 13, 10000);

    main->setFocus();
    QTest::keyClick(main, Qt::Key_Space);
    QVERIFY(!win->ctl->playing);
    // Without the focus in them, the sliders fold away when the mouse is not over them.
    QVERIFY(!foot->gain->slider->isVisible() && !foot->rate->slider->isVisible());
  }

  // The picture keeps the video's shape, centred in the player view, and follows its size.
  void letterbox_data() {
    QTest::addColumn<QSize>("window");
    QTest::newRow("wide") << QSize(900, 600);
    QTest::newRow("tall") << QSize(640, 900);
  }
  void letterbox() {
    QFETCH(QSize, window);
    win->resize(window);
    QTRY_COMPARE(win->size(), window);
    WMedia* m = Media("av.kivo");
    Play(m);
    WMain* main = win->main;
    const int w = main->width(), h = main->height();
    // 160 × 90
    const int fh = int(std::lround(w * 90.0 / 160)), fw = int(std::lround(h * 160.0 / 90));
    const QRect expect = h < fh ? QRect((w - fw) / 2, 0, fw, h) : QRect(0, (h - fh) / 2, w, fh);
    auto* surface = dynamic_cast<QWidget*>(main->video);
    QVERIFY(surface->isVisible());
    QCOMPARE(surface->geometry(), expect);
    // Pictures arrive scaled to the player view, keeping their shape.
    QTRY_VERIFY_WITH_TIMEOUT(main->video->Frame() &&
                                 qAbs(main->video->Frame()->width - expect.width()) <= 1 &&
                                 qAbs(main->video->Frame()->height - expect.height()) <= 1,
                             10000);
    // The window paints the black behind the player view.
    const QImage shot = win->grab(main->geometry()).toImage();
    // Black bands beside the picture (below the head bar's shade), a picture inside.
    const QPoint band =
        expect.top() > 0 ? QPoint(w / 2, expect.top() / 2 + 40) : QPoint(expect.left() / 2, h / 2);
    if (expect.top() > 80 || expect.left() > 0) QVERIFY(qGray(shot.pixel(band)) < 16);
    int lit = 0;
    for (int x = expect.left() + 5; x < expect.right(); x += expect.width() / 8)
      lit += qGray(shot.pixel(x, expect.center().y())) > 40;
    QVERIFY(lit >= 3);
    // The foot bar: title, time and chapter.
    QVERIFY(main->foot->isVisible());
    QVERIFY(main->foot->title->text().endsWith("Clip av.kivo"));
    Reach(2);
    QTRY_VERIFY(main->foot->chap->isVisible() && main->foot->chap->text().endsWith("Middle"));
    QVERIFY(QRegularExpression("^0\\d/04$").match(main->foot->time->text()).hasMatch());
  }

  // An audio shows its cover while it plays, or the course's when it has none; a video shows
  // none. Once stopped, the course's cover shows.
  void covers_data() {
    QTest::addColumn<bool>("audio");
    QTest::addColumn<QString>("img");
    QTest::addColumn<QColor>("playing");  // invalid: the image view is hidden
    QTest::newRow("audio with a cover") << true << "m.png" << QColor(Qt::yellow);
    QTest::newRow("audio without") << true << "" << QColor(Qt::cyan);
    QTest::newRow("video") << false << "m.png" << QColor();
  }
  void covers() {
    QFETCH(bool, audio);
    QFETCH(QString, img);
    QFETCH(QColor, playing);
    QDir data(course.filePath("data"));
    QVERIFY(data.mkpath("."));
    const QList<QPair<QString, Qt::GlobalColor>> pictures{{"m.png", Qt::yellow},
                                                          {"c.png", Qt::cyan}};
    for (const auto& [name, colour] : pictures) {
      QImage picture(20, 20, QImage::Format_RGB32);
      picture.fill(colour);
      QVERIFY(picture.save(data.filePath(name)));
    }
    MImage* image = win->main->image;
    image->folder = data;
    win->main->cover = "c.png";
    WMedia* m = Media(audio ? "a.kivo" : "av.kivo", audio);
    m->img = img;
    Play(m);
    QCOMPARE(image->isVisible(), playing.isValid());
    if (playing.isValid()) QCOMPARE(image->picture.toImage().pixelColor(0, 0), playing);
    QCOMPARE(dynamic_cast<QWidget*>(win->main->video)->isVisible(), !audio);
    win->Stop(false, false);
    QVERIFY(image->isVisible());
    QCOMPARE(image->picture.toImage().pixelColor(0, 0), QColor(Qt::cyan));
  }

  // A media name from the service is shown as written in the foot bar, never as markup.
  // Waits without turning the event loop, so that what the engine reports meanwhile stays
  // queued for this thread.
  static bool Hold(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
      if (t.elapsed() > ms) return false;
      QThread::msleep(5);
    }
    return true;
  }

  // Seconds the media before reported, handled only after the next one's start has begun,
  // belong to that media: they move neither the next one's second nor its stored position or
  // ranges. The next one waits for its file, so that it reports no second of its own.
  void staleSecondDropped() {
    CONFS->pcont = false;
    Play(Media("long.kivo"));
    Reach(1);
    WMedia* next = Media("av.kivo");
    QVERIFY(QFile::remove(win->folder.filePath(next->item.Name(false) + ".kivo")));
    const int heard = win->ctl->second;
    // Later seconds of the first media queue up here.
    QThread::msleep(1500);
    win->Start(next);
    QVERIFY(Hold([this] { return !win->ctl->decoder->stop; }));
    QCoreApplication::processEvents();
    QVERIFY(heard >= 1);
    QCOMPARE(win->content, next);
    QCOMPARE(win->ctl->second, 0);
    win->Stop(false, false);
    QCOMPARE(TestEnv::Resume(next->id), -1);
    QVERIFY(Seen::Load(next->id).isEmpty());
  }

  // An error of a start that failed, handled only after the learner opened a text, leaves the
  // text on screen: the playback it belongs to has ended already.
  void staleErrorKeepsText() {
    WMedia* m = Damaged();
    QVERIFY(m);
    QJsonObject item{{"_id", "dddddddddddddddddddddddd"},
                     {"type", "txt"},
                     {"name", "Notes"},
                     {"text", "<p>read</p>"}};
    auto* text = new WText(1, item, nullptr, nullptr, QDir(course.path()));
    text->setParent(&rows);
    win->Start(m);
    // The failed start has ended on the decoder thread; its error waits in this thread's queue.
    QVERIFY(Hold([this] { return win->ctl->decoder->Pending() == 0; }));
    win->Start(text);
    QCoreApplication::processEvents();
    QCOMPARE(win->content, text);
    QVERIFY(!win->main->text->isHidden());
    QVERIFY(win->main->error->isHidden());
  }

  // "vgpu" turned on while the painter surface is the one shown (a course's cover still on its
  // way): the pictures are made for the surface shown, never planes it would read as RGB.
  void picturesForTheSurfaceShown() {
    QVERIFY(dynamic_cast<MVideoC*>(win->main->video));
    CONFS->vgpu = true;
    const auto back = qScopeGuard([] { CONFS->vgpu = false; });
    Play(Media("av.kivo"));
    QTRY_VERIFY_WITH_TIMEOUT(win->main->video->Frame(), 10000);
    QVERIFY(dynamic_cast<MVideoC*>(win->main->video));
    QCOMPARE(win->main->video->Frame()->format, int(AV_PIX_FMT_RGB32));
  }

  void plainTitle_data() { Markup::Rows(); }
  void plainTitle() {
    QFETCH(QString, name);
    Markup markup;
    WMedia* m = Media("av.kivo");
    m->name = name;
    Play(m);
    QLabel* title = win->main->foot->title;
    QCOMPARE(title->text(), QChar(0x200F) + name);
    QVERIFY(Markup::Literal(title));
  }

  // Nothing points into a media row once its playback stopped or the course view was rebuilt
  // (which deletes the rows).
  void forgetsRows_data() {
    QTest::addColumn<bool>("rebuild");
    QTest::newRow("stop") << false;
    QTest::newRow("course view rebuilt") << true;
  }
  void forgetsRows() {
    QFETCH(bool, rebuild);
    WMedia* m = Media("av.kivo");
    Play(m);
    WFoot* foot = win->main->foot;
    QCOMPARE(win->media, m);
    QCOMPARE(foot->seek->chapters, &m->chapters);
    Reach(2);
    QTRY_COMPARE(foot->chapter, &m->chapters[1]);
    if (rebuild)
      win->side->course->Course(QDir(course.path()), {}, {}, {});
    else
      win->Stop(false, false);
    QVERIFY(!win->content);
    QVERIFY(!win->media);
    QVERIFY(!foot->chapters);
    QVERIFY(!foot->chapter);
    QVERIFY(!foot->seek->chapters);
  }

  void displaySleep() {
    NEED(saver, "a session bus");
    saver->Reset();
    Play(Media("long.kivo"));
    QTRY_COMPARE(saver->live.size(), 1);
    QTest::keyClick(win.get(), Qt::Key_Space);
    QVERIFY(!win->ctl->playing);
    QCOMPARE(win->main->foot->play->icon().cacheKey(), win->main->foot->iPlay.cacheKey());
    QTRY_COMPARE(saver->live.size(), 0);
    QTest::keyClick(win.get(), Qt::Key_Space);
    QVERIFY(win->ctl->playing);
    QCOMPARE(win->main->foot->play->icon().cacheKey(), win->main->foot->iPause.cacheKey());
    QTRY_COMPARE(saver->live.size(), 1);
    for (int i = 0; i < 21; ++i) win->PlayTog();
    QVERIFY(!win->ctl->playing);
    QTRY_COMPARE(saver->live.size(), 0);
    QVERIFY(saver->most <= 1);

    // Leaving the window pauses with "ppause" on, coming back resumes.
    win->PlayTog();
    QTRY_COMPARE(saver->live.size(), 1);
    CONFS->ppause = true;
    QEvent out(QEvent::WindowDeactivate), in(QEvent::WindowActivate);
    QApplication::sendEvent(win.get(), &out);
    QVERIFY(!win->ctl->decoder->player->playing);
    QTRY_COMPARE(saver->live.size(), 0);
    QApplication::sendEvent(win.get(), &in);
    QVERIFY(win->ctl->decoder->player->playing);
    QTRY_COMPARE(saver->live.size(), 1);

    win->Stop(false, false);
    QTRY_COMPARE(saver->live.size(), 0);

    // The end of a video lets the display sleep again and shows the play icon.
    Play(Media("av.kivo"));
    win->side->hide();
    QTRY_COMPARE(saver->live.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!win->ctl->playing, 15000);
    QVERIFY(win->side->isVisible());
    QCOMPARE(win->main->foot->play->icon().cacheKey(), win->main->foot->iPlay.cacheKey());
    QTRY_COMPARE(saver->live.size(), 0);
    QVERIFY(saver->most <= 1);

    // An audio never keeps the display awake.
    saver->Reset();
    Play(Media("a.kivo", true));
    QVERIFY(!dynamic_cast<QWidget*>(win->main->video)->isVisible());
    QTest::qWait(300);
    QCOMPARE(saver->inhibits, 0);
  }

  // Last: the window quits here.
  void shutdown() {
    CONFS->pcont = false;
    WMedia* m = Media("long.kivo");
    Play(m);
    Reach(1);
    // Paused, so that no report of the real playback comes between these and the close.
    win->PlayTog();
    QTest::qWait(300);
    const int before = Uploads();
    win->ctl->Heard(0, true, win->ctl->serial);
    for (int s = 1; s <= 8; ++s) win->ctl->Heard(s, false, win->ctl->serial);
    QVERIFY(!win->close());
    QVERIFY(win->ctl->dthread->isFinished());
    QCOMPARE(Uploads(), before + 1);
    QCOMPARE(TestEnv::Resume(m->id), 8);
    QVERIFY(!win->ctl->playing);
  }

  void cleanupTestCase() {
    win.reset();
    saver.reset();
  }
};

QTEST_MAIN(TstControl)
#include "tst_control.moc"
