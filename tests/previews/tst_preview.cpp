// The previews' worker on a real cache file (the Big Buck Bunny excerpt, packed): which key
// picture a second shows, checked against libavformat's decoding of the MP4 it was packed from;
// only bytes counted as written are used; the memory bound; audio; a stop drops the pictures.
#include "support/Need.h"

#include "playback/FileSource.h"
#include "platform/Background.h"
#include "playback/Kivo.h"
#include "previews/Preview.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

const QString kBbb = PREVIEW_MEDIA "/bbb.kivo";
const QString kMp4 = REAL_MEDIA "/bbb-640x360-60s.mp4";

struct Key {
  double time;  // decoding time in the MP4, seconds
  QImage picture;
};

// The MP4's key pictures in decoding order, decoded by libavformat's path and scaled to size
// with another filter than the worker's.
QList<Key> Keys(const QString& file, const QSize& size) {
  QList<Key> out;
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
    const AVRational tb = fmt->streams[v]->time_base;
    while (av_read_frame(fmt, pkt) >= 0) {
      if (pkt->stream_index == v && (pkt->flags & AV_PKT_FLAG_KEY)) {
        const double time = pkt->dts * av_q2d(tb);
        // Each key picture alone, as a seek would start on it.
        avcodec_flush_buffers(ctx);
        if (avcodec_send_packet(ctx, pkt) >= 0 && avcodec_send_packet(ctx, nullptr) >= 0 &&
            avcodec_receive_frame(ctx, frame) >= 0) {
          sws = sws_getCachedContext(sws, frame->width, frame->height,
                                     AVPixelFormat(frame->format), size.width(), size.height(),
                                     AV_PIX_FMT_RGB32, SWS_BICUBIC, nullptr, nullptr, nullptr);
          QImage image(size, QImage::Format_RGB32);
          uint8_t* dst[] = {image.bits()};
          int lines[] = {int(image.bytesPerLine())};
          sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, lines);
          out << Key{time, image};
          av_frame_unref(frame);
        }
        avcodec_flush_buffers(ctx);
      }
      av_packet_unref(pkt);
    }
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
  if (a.size() != b.size()) return 255;
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
    }
  return sum / (3.0 * a.width() * a.height());
}

// The worker on its own thread, as the window runs it; its answers are collected on this
// thread, as the window receives them. Unless a test is about the CPU budget, the worker may use
// a whole core, so that a slow build (a sanitizer's) does not wait on the budget.
class Worker {
public:
  struct Answer {
    int serial;
    int second;
    QImage picture;
  };

  explicit Worker(qint64 bound = Preview::Bound, double share = 1)
      : preview(new Preview(bound, share)) {
    preview->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, preview, &QObject::deleteLater);
    QObject::connect(preview, &Preview::Shown, &gui,
                     [this](int serial, int second, const QImage& picture) {
                       answers << Answer{serial, second, picture};
                     });
    thread.start(QThread::LowestPriority);
  }
  ~Worker() {
    thread.quit();
    thread.wait();
  }

  // The worker thread's CPU seconds so far.
  double Cpu() {
    double cpu = 0;
    QMetaObject::invokeMethod(
        preview, [&cpu] { cpu = ThreadCpu(); }, Qt::BlockingQueuedConnection);
    return cpu;
  }

  // The answer to a request for second; false when none came within 10 s.
  bool Ask(int second, QImage& picture) {
    const int serial = preview->Ask(second);
    for (int i = 0; i < 1000; ++i) {
      for (const Answer& a : answers)
        if (a.serial == serial) {
          picture = a.picture;
          return a.second == second;
        }
      QTest::qWait(10);
    }
    return false;
  }

  QThread thread;
  Preview* preview;
  QObject gui;
  QList<Answer> answers;
};

}  // namespace

class TstPreview : public QObject {
  Q_OBJECT

  QTemporaryDir dir;
  QList<Key> keys;
  QByteArray bbb;
  std::atomic<qint64> written{0};

  // A cache file holding the first `count` bytes of the packed film, then `junk` bytes of a
  // write still under way (zeros where the film goes on); the count says `count`.
  QString Cache(const QString& name, qint64 count, qint64 junk = 0) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(bbb.left(int(count)));
    f.write(QByteArray(int(junk), '\0'));
    written = count;
    return path;
  }

private slots:
  void initTestCase() {
    NEED(QFile::exists(kMp4), "the real media");
    QFile f(kBbb);
    QVERIFY(f.open(QIODevice::ReadOnly));
    bbb = f.readAll();
    keys = Keys(kMp4, QSize(Preview::Width, 108));
    // The excerpt's key pictures start scenes: 0, 10.3, 11.8, 15.7, 23.0, 31.9, 42.3, 47.6, 56.0.
    QCOMPARE(keys.size(), 9);
  }

  // Times are the MP4's decoding times; no row lies within half a second of a key picture, where
  // the packed file's derived times may round across.
  void keyAtOrBefore_data() {
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("key");
    QTest::newRow("start") << 0 << 0;
    QTest::newRow("inside the first scene") << 9 << 0;
    QTest::newRow("just after a key picture") << 11 << 1;
    QTest::newRow("a short scene") << 12 << 2;
    QTest::newRow("just before a key picture") << 15 << 2;
    QTest::newRow("middle") << 30 << 4;
    QTest::newRow("the last scene") << 59 << 8;
    QTest::newRow("past the end") << 600 << 8;
  }
  void keyAtOrBefore() {
    QFETCH(int, second);
    QFETCH(int, key);
    Worker w;
    w.preview->Media(Cache("whole.kivo", bbb.size()), &written);
    QImage picture;
    QVERIFY(w.Ask(second, picture));
    QCOMPARE(picture.size(), QSize(Preview::Width, 108));
    QCOMPARE(picture.format(), QImage::Format_RGB32);
    // Closest to its own key picture by far: the scenes differ.
    double best = 255;
    int found = -1;
    for (int k = 0; k < keys.size(); ++k) {
      const double d = Difference(picture, keys[k].picture);
      if (d < best) {
        best = d;
        found = k;
      }
    }
    QCOMPARE(found, key);
    QVERIFY2(best < 4, qPrintable(QString::number(best)));
  }

  // A second answered again comes from the kept pictures: nothing is decoded twice.
  void keptPicturesAreNotDecodedAgain() {
    Worker w;
    w.preview->Media(Cache("whole.kivo", bbb.size()), &written);
    QImage a, b, c;
    QVERIFY(w.Ask(30, a));
    QCOMPARE(w.preview->decoded.load(), 1);
    QVERIFY(w.Ask(31, b));  // the same key picture
    QVERIFY(w.Ask(30, c));
    QCOMPARE(w.preview->decoded.load(), 1);
    QCOMPARE(b, a);
    QCOMPARE(c, a);
    QCOMPARE(w.preview->held.load(), a.sizeInBytes());
  }

  // Only bytes counted as written are read: a key picture that reaches past the count gives the
  // time alone, whatever the file holds there, until the count passes its end.
  void onlyWrittenBytes() {
    FileSource src;
    QCOMPARE(src.Open(kBbb.toStdString()), 0);
    Kivo kivo(&src);
    QCOMPARE(kivo.Open(), 0);
    QCOMPARE(kivo.Keys().size(), size_t(9));
    const Kivo::Entry& third = kivo.Order()[kivo.Keys()[3]];
    const qint64 end = third.pos + third.size;
    // One byte of the fourth key picture short, and 64 KiB of zeros beyond, as a write under way.
    const QString path = Cache("partial.kivo", end - 1, 65536);

    Worker w;
    w.preview->Media(path, &written);
    QImage picture;
    QVERIFY(w.Ask(12, picture));
    QVERIFY(!picture.isNull());
    QVERIFY(w.Ask(16, picture));
    QVERIFY(picture.isNull());
    QVERIFY(w.Ask(30, picture));
    QVERIFY(picture.isNull());
    QCOMPARE(w.preview->decoded.load(), 1);
    // The rest arrives: now it is shown.
    {
      QFile f(path);
      QVERIFY(f.open(QIODevice::ReadWrite));
      QVERIFY(f.seek(end - 1));
      f.write(bbb.mid(int(end - 1), 65536));
    }
    written = end;
    QVERIFY(w.Ask(16, picture));
    QVERIFY(!picture.isNull());
    QVERIFY(Difference(picture, keys[3].picture) < 4);
  }

  // Before the index is all written there is nothing to show; the next request tries again.
  void indexNotYetWritten() {
    Worker w;
    w.preview->Media(Cache("head.kivo", 1000), &written);
    QImage picture;
    QVERIFY(w.Ask(0, picture));
    QVERIFY(picture.isNull());
    w.preview->Media(Cache("head.kivo", bbb.size()), &written);
    QVERIFY(w.Ask(0, picture));
    QVERIFY(!picture.isNull());
  }

  // Pictures held stay within the bound; the ones used longest ago are decoded again.
  void memoryBound() {
    const qint64 one = qint64(Preview::Width) * 108 * 4;
    Worker w(3 * one);
    w.preview->Media(Cache("whole.kivo", bbb.size()), &written);
    QImage picture;
    for (int second : {0, 11, 12, 16, 30}) {
      QVERIFY(w.Ask(second, picture));
      QVERIFY(!picture.isNull());
      QVERIFY(w.preview->held.load() <= 3 * one);
    }
    QCOMPARE(w.preview->held.load(), 3 * one);
    QCOMPARE(w.preview->decoded.load(), 5);
    QVERIFY(w.Ask(30, picture));  // kept
    QCOMPARE(w.preview->decoded.load(), 5);
    QVERIFY(w.Ask(0, picture));  // evicted
    QCOMPARE(w.preview->decoded.load(), 6);
  }

  void audioHasNoPicture() {
    Worker w;
    QFile a(KIVO_MEDIA "/a.kivo");
    QVERIFY(a.exists());
    written = a.size();
    w.preview->Media(a.fileName(), &written);
    QImage picture;
    QVERIFY(w.Ask(1, picture));
    QVERIFY(picture.isNull());
    QCOMPARE(w.preview->decoded.load(), 0);
  }

  // A stop drops the media's pictures; later requests get no answer at all.
  void stopDropsPictures() {
    Worker w;
    w.preview->Media(Cache("whole.kivo", bbb.size()), &written);
    QImage picture;
    QVERIFY(w.Ask(30, picture));
    QVERIFY(w.preview->held.load() > 0);
    w.preview->Stop();
    QTRY_COMPARE(w.preview->held.load(), qint64(0));
    QVERIFY(!w.Ask(30, picture));
  }

  // A pointer that keeps asking for pictures not held, 100 times a second for 3 s, gets the
  // worker's time for them within the default budget (Share of a core, Burst saved, and the
  // picture begun last while nothing was owed) and keeps getting pictures, the last request's
  // once the asking stops.
  void budgetHoldsSteadyAsking() {
    // Room for one picture: going round the key pictures, none is ever held.
    Worker w(qint64(Preview::Width) * 108 * 4, Preview::Share);
    w.preview->Media(Cache("whole.kivo", bbb.size()), &written);
    const double cpu = w.Cpu();
    QElapsedTimer clock;
    clock.start();
    int last = 0, asked = 0;
    while (clock.elapsed() < 3000) {
      last = w.preview->Ask(int(keys[asked++ % keys.size()].time) + 1);
      QTest::qWait(10);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!w.answers.isEmpty() && w.answers.last().serial == last, 30000);
    QVERIFY(!w.answers.last().picture.isNull());
    const double spent = w.Cpu() - cpu;
    const double wall = clock.elapsed() / 1000.0;
    const int decoded = w.preview->decoded;
    QVERIFY2(decoded >= 2 && decoded < asked / 2,
             qPrintable(QString("%1 pictures for %2 requests").arg(decoded).arg(asked)));
    // One picture's cost from the run itself (a sanitizer's build takes many times longer);
    // answering a request without decoding is not charged, and costs far less than a
    // twentieth of a picture.
    const double one = spent / decoded;
    QVERIFY2(spent <= Preview::Share * wall + Preview::Burst + 2 * one + asked * one / 20,
             qPrintable(QString("%1 s of CPU in %2 s, %3 pictures for %4 requests")
                            .arg(spent)
                            .arg(wall)
                            .arg(decoded)
                            .arg(asked)));
  }

  // The latest request wins: of many made at once, only the last is answered and decoded.
  void latestRequestWins() {
    Worker w;
    w.preview->Media(Cache("whole.kivo", bbb.size()), &written);
    // Held up behind a call of its own, so that every request is made before any is read.
    std::atomic<bool> go{false};
    QMetaObject::invokeMethod(w.preview, [&go] {
      while (!go) QThread::msleep(5);
    });
    int last = 0;
    for (int second : {0, 11, 12, 16, 23, 30, 42, 48}) last = w.preview->Ask(second);
    go = true;
    QTRY_COMPARE(w.answers.size(), 1);
    QCOMPARE(w.answers.at(0).serial, last);
    QCOMPARE(w.answers.at(0).second, 48);
    QCOMPARE(w.preview->decoded.load(), 1);
    QTest::qWait(200);
    QCOMPARE(w.answers.size(), 1);

    // A cancel made before the worker reads a request leaves it unanswered.
    go = false;
    QMetaObject::invokeMethod(w.preview, [&go] {
      while (!go) QThread::msleep(5);
    });
    w.preview->Ask(59);
    w.preview->Cancel();
    go = true;
    QTest::qWait(300);
    QCOMPARE(w.answers.size(), 1);
    QCOMPARE(w.preview->decoded.load(), 1);
  }
};

QTEST_GUILESS_MAIN(TstPreview)
#include "tst_preview.moc"
