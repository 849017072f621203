#include "support/Need.h"
#include "Sink.h"

#include "playback/Decoder.h"
#include "playback/Player.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// A frame of `seconds` of a 440 Hz tone, 48 kHz stereo s16.
AVFrame* Tone(double seconds) {
  AVFrame* f = av_frame_alloc();
  f->format = 1;  // AV_SAMPLE_FMT_S16
  f->nb_samples = int(48000 * seconds);
  f->sample_rate = 48000;
  av_channel_layout_default(&f->ch_layout, 2);
  av_frame_get_buffer(f, 0);
  auto* s = reinterpret_cast<int16_t*>(f->data[0]);
  for (int i = 0; i < f->nb_samples; ++i)
    s[2 * i] = s[2 * i + 1] = int16_t(8000 * std::sin(2 * M_PI * 440 * i / 48000.0));
  return f;
}

// A picture whose width tells it apart.
AVFrame* Picture(int width = 4) {
  AVFrame* f = av_frame_alloc();
  f->width = width;
  f->height = 4;
  return f;
}

QAudioFormat Format() {
  QAudioFormat f;
  f.setCodec("audio/pcm");
  f.setSampleRate(48000);
  f.setChannelCount(2);
  f.setSampleSize(16);
  f.setSampleType(QAudioFormat::SignedInt);
  f.setByteOrder(QAudioFormat::LittleEndian);
  return f;
}

}  // namespace

class TestPresentation : public QObject {
  Q_OBJECT

private slots:
  // A decoder blocked on a full queue goes on when the playback stops; its frame is freed.
  void stopFreesABlockedPush() {
    Decoder d;
    Player& p = *d.player;
    p.running = true;
    for (int i = 0; i < Player::kQueue; ++i) p.Push(Picture());
    QCOMPARE(p.Queued(), Player::kQueue);
    std::atomic<bool> returned{false};
    std::thread decoder([&] {
      p.Push(Picture());
      returned = true;
    });
    QTest::qWait(100);
    QVERIFY(!returned);
    p.Halt();
    decoder.join();
    QCOMPARE(p.Queued(), 0);
    // Frames pushed after the stop are freed at once.
    p.Push(Picture());
    QCOMPARE(p.Queued(), 0);
  }

  void flushWakesAPush() {
    Decoder d;
    Player& p = *d.player;
    p.running = true;
    for (int i = 0; i < Player::kQueue; ++i) p.Push(Picture());
    std::thread decoder([&] { p.Push(Picture()); });
    QTest::qWait(50);
    p.Flush();
    decoder.join();
    QCOMPARE(p.Queued(), 1);
    p.Halt();
  }

  // A decoder held by a full queue stays held while pictures are taken one by one, until the
  // queue has played down to its refill mark; its frame then goes in behind them.
  void fullQueueHoldsTheDecoderUntilTheRefillMark() {
    NEED(Sink::Available(), "a PulseAudio server");
    Decoder d;
    Player& p = *d.player;
    std::atomic<int> shown{0};
    connect(&d, &Decoder::Paint, [&](AVFrame* f) {
      ++shown;
      av_frame_free(&f);
    });
    p.device = QAudioDeviceInfo::defaultOutputDevice();
    p.format = Format();
    p.running = true;
    p.playing = false;
    for (int i = 0; i < Player::kQueue; ++i) p.Push(Picture());
    p.start();
    QTest::qWait(200);  // the loop clears the skip as it starts
    std::atomic<bool> entered{false}, returned{false};
    std::thread decoder([&] {
      entered = true;
      p.Push(Picture(99));
      returned = true;
    });
    // The push must be waiting before the first take, or it would find room and not wait.
    QTRY_VERIFY(entered.load());
    QTest::qWait(100);
    QVERIFY(!returned);
    // Paused, each skip lets the loop take exactly one picture.
    auto takeOne = [&] {
      const int before = shown;
      p.skip = true;
      p.Wake();
      QTRY_COMPARE(shown.load(), before + 1);
    };
    for (int i = 0; i < Player::kQueue - Player::kRefill - 1; ++i) takeOne();
    QTest::qWait(100);
    QVERIFY(!returned);
    QCOMPARE(p.Queued(), Player::kRefill + 1);
    takeOne();
    QTRY_VERIFY(returned.load());
    QCOMPARE(p.Queued(), Player::kRefill + 1);
    decoder.join();
    p.Halt();
    p.wait();
  }

  // A frame far longer than the device buffer plays whole: it goes to the device in pieces,
  // and the pictures around it are handed over in queue order.
  void longFrameAndPictures() {
    NEED(Sink::Available(), "a PulseAudio server");
    Decoder d;
    Player& p = *d.player;
    QVector<int> painted;
    connect(&d, &Decoder::Paint, [&](AVFrame* f) {
      painted << f->width;
      av_frame_free(&f);
    });
    QSignalSpy errors(&d, &Decoder::Error);
    Sink sink;
    sink.Start();
    p.device = QAudioDeviceInfo::defaultOutputDevice();
    p.format = Format();
    p.running = true;
    p.playing = true;
    p.start();
    p.Push(Picture(1));
    p.Push(Tone(1.5));
    p.Push(Picture(2));
    p.Push(Tone(0.05));
    p.Push(Picture(3));
    QTRY_COMPARE_WITH_TIMEOUT(painted.size(), 3, 5000);
    QTest::qWait(800);
    QVector<float> sound = sink.Stop();
    p.Halt();
    p.wait();
    QVERIFY(errors.isEmpty());
    QCOMPARE(painted, QVector<int>({1, 2, 3}));
    double loud = Sink::Loud(sound, 0.02f);
    QVERIFY2(loud > 1.2, qPrintable(QString::number(loud)));
    QVERIFY(Sink::Tone(sound, 440) > 0.3);
  }

  // Paused after a seek: the sound before the first picture is thrown away, that picture is
  // shown, and the player takes nothing more until it plays again, then goes on in order.
  void pausedSkipShowsOnePicture() {
    Decoder d;
    Player& p = *d.player;
    QVector<int> painted;
    std::mutex m;
    connect(&d, &Decoder::Paint, [&](AVFrame* f) {
      std::lock_guard<std::mutex> l(m);
      painted << f->width;
      av_frame_free(&f);
    });
    auto shown = [&] {
      std::lock_guard<std::mutex> l(m);
      return painted;
    };
    p.nullOutput = true;
    p.format = Format();
    p.running = true;
    p.playing = false;
    p.start();
    p.Push(Tone(0.02));
    p.Push(Picture(1));
    p.Push(Picture(2));
    QTest::qWait(200);
    QCOMPARE(p.Queued(), 3);
    QVERIFY(shown().isEmpty());
    p.skip = true;
    p.Wake();
    QTRY_COMPARE(shown(), QVector<int>{1});
    QTest::qWait(200);
    QCOMPARE(shown(), QVector<int>{1});
    QCOMPARE(p.Queued(), 1);
    QCOMPARE(p.samples.load(), qint64(0));
    p.Play();
    QTRY_COMPARE(shown(), QVector<int>({1, 2}));
    p.Halt();
    p.wait();
  }

  // A picture the player took before a seek's flush belongs to the old place: showing it must
  // not end the seek's skip, or the sound before the first new picture would play.
  void stalePictureKeepsTheSkip() {
    Decoder d;
    Player& p = *d.player;
    std::mutex m;
    std::condition_variable cv;
    bool holding = false, flushed = false;
    connect(&d, &Decoder::Paint, [&](AVFrame* f) {
      std::unique_lock<std::mutex> l(m);
      if (f->width == 1) {
        holding = true;
        cv.notify_all();
        cv.wait(l, [&] { return flushed; });
      }
      av_frame_free(&f);
    });
    p.nullOutput = true;  // lockstep: each Push returns once its frame is released
    p.format = Format();
    p.running = true;
    p.playing = true;
    p.start();
    std::thread decoder([&] { p.Push(Picture(1)); });
    {
      std::unique_lock<std::mutex> l(m);
      QVERIFY(cv.wait_for(l, std::chrono::seconds(5), [&] { return holding; }));
      // What a seek does while the picture is being shown.
      p.Flush();
      p.skip = true;
      flushed = true;
      cv.notify_all();
    }
    decoder.join();
    p.Push(Tone(0.1));
    QCOMPARE(p.samples.load(), qint64(0));
    p.Push(Picture(2));
    p.Push(Tone(0.1));
    QCOMPARE(p.samples.load(), qint64(4800));
    p.Halt();
    p.wait();
  }
};

QTEST_GUILESS_MAIN(TestPresentation)
#include "tst_presentation.moc"
