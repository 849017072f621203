// A user watches the demo course, end to end: the course opened from the list, a video clicked
// while nothing of it is cached, its picture on screen, seeking, pausing and a faster speed; the
// player closed and started again resumes the video where it was left. A damaged cache file
// fetched again from the error overlay, and a film that waits for its quiz. A real window on the
// X server, the stand-in service as the network, sound into the null sink.
#include "support/Need.h"
#include "engine/Sink.h"
#include "support/TestEnv.h"

#include "Service.h"
#include "app/WDialog.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/WCourse.h"
#include "library/WExam.h"
#include "library/WMedia.h"
#include "library/WSegHead.h"
#include "library/WSegment.h"
#include "library/WSide.h"
#include "playback/Decoder.h"
#include "playback/MVideo.h"
#include "playback/Player.h"
#include "window/MError.h"
#include "window/WFoot.h"
#include "window/WMain.h"
#include "window/WRate.h"
#include "window/WSlider.h"
#include "control/Controller.h"
#include "window/Win.h"

#include <QApplication>
#include <QLabel>
#include <QNetworkProxy>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QSslConfiguration>
#include <QTest>

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

// Every picture of the video in `file`, as 32-bit RGB of the given size.
QList<QImage> Pictures(const QString& file, const QSize& size) {
  QList<QImage> out;
  AVFormatContext* fmt = nullptr;
  if (avformat_open_input(&fmt, file.toLocal8Bit().constData(), nullptr, nullptr) < 0) return out;
  avformat_find_stream_info(fmt, nullptr);
  const int v = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const AVCodec* codec =
      v < 0 ? nullptr : avcodec_find_decoder(fmt->streams[v]->codecpar->codec_id);
  AVCodecContext* ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
  if (ctx && avcodec_parameters_to_context(ctx, fmt->streams[v]->codecpar) >= 0 &&
      avcodec_open2(ctx, codec, nullptr) >= 0) {
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* sws = nullptr;
    auto take = [&] {
      while (avcodec_receive_frame(ctx, frame) >= 0) {
        sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format),
                                   size.width(), size.height(), AV_PIX_FMT_RGB32, SWS_BICUBIC,
                                   nullptr, nullptr, nullptr);
        QImage image(size, QImage::Format_RGB32);
        uint8_t* dst[] = {image.bits()};
        int lines[] = {int(image.bytesPerLine())};
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, lines);
        out << image;
      }
    };
    while (av_read_frame(fmt, pkt) >= 0) {
      if (pkt->stream_index == v && avcodec_send_packet(ctx, pkt) >= 0) take();
      av_packet_unref(pkt);
    }
    avcodec_send_packet(ctx, nullptr);
    take();
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&pkt);
  }
  avcodec_free_context(&ctx);
  avformat_close_input(&fmt);
  return out;
}

// Mean difference per colour channel, 0 to 255.
double Difference(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
    }
  return sum / (3.0 * a.width() * a.height());
}

}  // namespace

class TstWatch : public QObject {
  Q_OBJECT

  TestEnv env;
  QTemporaryDir dir;
  std::unique_ptr<svc::Service> service;
  std::unique_ptr<Win> win;
  // The size of the video's cache file when it was clicked.
  qint64 cached = -1;

  QString Demo(const QStringList& args) {
    QProcess p;
    p.start(ORVANE_DEMO_PROGRAM, args);
    if (!p.waitForFinished(60000)) return "did not finish";
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
      return QString::fromLocal8Bit(p.readAllStandardError());
    return {};
  }

  // Opens the window and the demo course from its list, and shows the content named name in the
  // course view.
  WContent* Open(const QString& name) {
    win = std::make_unique<Win>();
    // After the window: it turns to the system's proxy settings.
    QNetworkProxy::setApplicationProxy(service->Proxy());
    WCourse* row = win->side->courses->findChild<WCourse*>();
    if (!row) return nullptr;
    QTest::mouseClick(row, Qt::LeftButton);
    WContent* content = nullptr;
    const bool found = QTest::qWaitFor(
        [&] {
          for (WContent* c : win->side->course->findChildren<WContent*>())
            if (c->lname == name.toLower()) content = c;
          return content && win->main->video;
        },
        20000);
    if (!found) return nullptr;
    // Its segment opens with a click on the segment's head.
    if (!content->isVisible()) QTest::mouseClick(content->segment->head, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return content->isVisible(); }, 5000)) return nullptr;
    return content;
  }

  // Opens the window, the demo course from its list and clicks the welcome video.
  WMedia* Watch() {
    auto* video = qobject_cast<WMedia*>(Open("Welcome to the demo"));
    if (!video) return nullptr;
    cached = QFileInfo(video->File()).size();
    QTest::mouseClick(video, Qt::LeftButton);
    return video;
  }

private slots:
  void initTestCase() {
    NEED(Sink::Available(), "a PulseAudio server");
    // The clips stand in for the demo's own media: the long one for both videos.
    const QString media = dir.filePath("media");
    QVERIFY(QDir().mkpath(media));
    for (const char* name : {"welcome", "bunny", "melody"})
      for (const char* low : {"", "L"})
        QVERIFY(QFile::copy(
            name[0] == 'm' ? QString(KIVO_MEDIA "/a.kivo") : QString(CONTROL_MEDIA "/long.kivo"),
            media + "/" + name + low + ".kivo"));
    const QString root = dir.filePath("root");
    QString error = Demo({"content", root, media});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    error = Demo({"import", env.Data(), root, dir.filePath("courses")});
    QVERIFY2(error.isEmpty(), qPrintable(error));

    service = std::make_unique<svc::Service>(root, dir.filePath("certs"));
    QVERIFY2(service->Start(), qPrintable(service->Error()));
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates({service->Ca()});
    QSslConfiguration::setDefaultConfiguration(ssl);

    Main::Frame(*qobject_cast<QApplication*>(qApp));
    QVERIFY(env.Open());
  }

  void watchAndResume() {
    WMedia* video = Watch();
    QVERIFY(video);
    QCOMPARE(cached, 0);
    // Nothing of it was cached: it streams from the download hosts.
    QTRY_VERIFY_WITH_TIMEOUT(win->main->started && win->main->video->Frame(), 20000);
    bool streamed = false;
    for (const svc::Request& r : service->Log()) streamed |= r.host.startsWith("dl");
    QVERIFY(streamed);
    WMain* main = win->main;
    QVERIFY(main->foot->isVisible());
    QVERIFY(main->foot->title->text().endsWith("Welcome to the demo"));

    // Space pauses; the picture then is one of the video's own.
    QTest::keyClick(win.get(), Qt::Key_Space);
    QVERIFY(!win->ctl->playing);
    QVERIFY(!win->ctl->decoder->player->playing);
    QTest::qWait(300);
    auto* surface = dynamic_cast<QWidget*>(main->video);
    const QRect place(surface->mapTo(win.get(), QPoint(0, 0)), surface->size());
    const QImage shot = win->grab(place).toImage().convertToFormat(QImage::Format_RGB32);
    const QList<QImage> pictures = Pictures(CONTROL_MEDIA "/long.mp4", place.size());
    QVERIFY(pictures.size() > 100);
    double best = 255;
    for (const QImage& p : pictures) best = qMin(best, Difference(shot, p));
    QVERIFY2(best < 4, qPrintable(QString::number(best)));
    if (qEnvironmentVariableIsSet("WATCH_SHOTS")) {
      qWarning() << "difference" << best;
      win->grab().save(qEnvironmentVariable("WATCH_SHOTS") + "/paused.png");
    }
    const int paused = win->ctl->second;
    QTest::qWait(500);
    QCOMPARE(win->ctl->second, paused);

    // Playing again; Right seeks ten seconds on once they are there.
    QTest::keyClick(win.get(), Qt::Key_Space);
    QVERIFY(win->ctl->playing);
    QTRY_VERIFY_WITH_TIMEOUT(main->foot->seek->fraction * 60 >= win->ctl->second + 12, 20000);
    const int before = win->ctl->second;
    QTest::keyClick(win.get(), Qt::Key_Right);
    QTRY_VERIFY_WITH_TIMEOUT(win->ctl->second >= before + 9, 10000);
    QVERIFY(win->ctl->second <= before + 12);

    // "]" raises the speed, with the notice the first time.
    QTest::keyClick(win.get(), Qt::Key_BracketRight);
    QCOMPARE(main->foot->rate->label->text(), QString("1.1x"));
    QCOMPARE(win->ctl->decoder->tempo.Get(), 1.1);
    WDialog* notice = win->findChild<WDialog*>();
    QVERIFY(notice && notice->isVisible());
    for (QPushButton* b : notice->findChildren<QPushButton*>())
      if (b->text() == "Understand") b->click();
    QVERIFY(CONFS->pratea);

    // Closed and started again: the video goes on where it was left.
    QTest::qWait(1000);
    QVERIFY(!win->close());
    const int left = TestEnv::Resume(video->id);
    QVERIFY2(left >= before + 9 && left <= 29, qPrintable(QString::number(left)));
    const QString file = video->File();
    win.reset();
    QVERIFY(QFileInfo(file).size() > 0);

    int first = -1;
    video = Watch();
    QVERIFY(video);
    connect(win->ctl->decoder, &Decoder::Playing, this, [&](int s, bool) {
      if (s >= 0 && first < 0) first = s;
    });
    QTRY_VERIFY_WITH_TIMEOUT(first >= 0, 20000);
    QVERIFY2(first >= left - 1 && first <= left, qPrintable(QString::number(first)));
    QTRY_VERIFY_WITH_TIMEOUT(win->main->video->Frame(), 10000);
    QCOMPARE(win->main->foot->rate->label->text(), QString("1.1x"));
    QVERIFY(!win->findChild<WDialog*>());
  }

  // A cache file of the right size that is not a kivo container is not complete: it is fetched
  // again from the download hosts and plays.
  void fullSizeButNotKivo() {
    win.reset();
    auto* video = qobject_cast<WMedia*>(Open("Welcome to the demo"));
    QVERIFY(video);
    QFile file(video->File());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(int(video->item.size[video->Low()]), 'x'));
    file.close();
    service->ClearLog();
    QTest::mouseClick(video, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(win->main->started && win->main->video->Frame(), 20000);
    QVERIFY(win->main->error->isHidden());
    bool streamed = false;
    for (const svc::Request& r : service->Log())
      streamed |= r.host.startsWith("dl") && r.query.startsWith("bytes=0&");
    QVERIFY(streamed);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(4), QByteArray("mp4s"));
  }

  // A cache file whose present part is not a kivo container (one byte short, so that the reader
  // opens it at once): the overlay offers Retry and Redownload, and Redownload fetches the file
  // again from the download hosts and plays it.
  void redownload() {
    win.reset();
    auto* video = qobject_cast<WMedia*>(Open("Welcome to the demo"));
    QVERIFY(video);
    QFile file(video->File());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(int(video->item.size[video->Low()]) - 1, 'x'));
    file.close();
    QTest::mouseClick(video, Qt::LeftButton);
    MError* error = win->main->error;
    QTRY_VERIFY_WITH_TIMEOUT(error->isVisible(), 20000);
    QVERIFY2(error->message->text().startsWith("App Play 602-"),
             qPrintable(error->message->text()));
    QVERIFY(error->retry->isVisibleTo(error));
    QVERIFY(error->redownload->isVisibleTo(error));
    QVERIFY(!error->toExam->isVisibleTo(error));

    service->ClearLog();
    error->redownload->click();
    QTRY_VERIFY_WITH_TIMEOUT(win->main->started && win->main->video->Frame(), 20000);
    QVERIFY(error->isHidden());
    QCOMPARE(win->content, video);
    bool streamed = false;
    for (const svc::Request& r : service->Log()) streamed |= r.host.startsWith("dl");
    QVERIFY(streamed);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(4), QByteArray("mp4s"));
  }

  // The film waits for the quiz: the overlay says so, and Go to Exam opens the quiz.
  void prerequisite() {
    win.reset();
    WContent* film = Open("Big Buck Bunny (excerpt)");
    QVERIFY(film);
    QVERIFY(film->preq);
    QVERIFY(!film->preq->passed);
    QTest::mouseClick(film, Qt::LeftButton);
    MError* error = win->main->error;
    QVERIFY(error->isVisible());
    QCOMPARE(error->message->text(), QString("App Exam."));
    QVERIFY(!error->retry->isVisibleTo(error));
    QVERIFY(!error->redownload->isVisibleTo(error));
    QVERIFY(error->toExam->isVisibleTo(error));
    QVERIFY(!error->link->isVisibleTo(error));
    QVERIFY(!win->content);

    error->toExam->click();
    QCOMPARE(win->content, film->preq);
    QCOMPARE(win->content->lname, QString("checkpoint quiz"));
    QVERIFY(error->isHidden());
  }

  void cleanupTestCase() {
    win.reset();
    service.reset();
  }
};

int main(int argc, char** argv) {
  // A real window on the X server that scripts/test starts, when there is one.
  if (!qEnvironmentVariableIsEmpty("DISPLAY")) qunsetenv("QT_QPA_PLATFORM");
  QApplication app(argc, argv);
  TstWatch test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_watch.moc"
