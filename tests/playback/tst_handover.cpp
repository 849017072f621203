// The window's requests to a running playback, hammered from two threads at once: a stop is
// never undone by a start that was already on its way, a change of speed, volume or size is
// never lost, and a seek's second and mode always arrive together.
#include "playback/Handover.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <limits>
#include <random>
#include <thread>

namespace {

// Now and then a short sleep between two steps of a hand-over, so that the other thread
// comes in there: windows of a few instructions are hit within a few hundred rounds.
struct Jitter {
  static void Point() {
    thread_local std::minstd_rand random(std::random_device{}());
    if (random() % 2) std::this_thread::sleep_for(std::chrono::microseconds(random() % 50));
  }
};

// Spins until `value` reaches `at`; the two threads meet once per round.
void Await(const std::atomic<int>& value, int at) {
  while (value.load() < at) std::this_thread::yield();
}

}  // namespace

class TestHandover : public QObject {
  Q_OBJECT

private slots:
  // Each round the decoder takes up a start while the window stops it: whichever comes
  // first, the playback must end up stopped.
  void stopAgainstStart() {
    constexpr int kRounds = 2000;
    StopFlagT<Jitter> stop;
    std::atomic<int> issued{0}, go{0}, done{0};
    std::thread decoder([&] {
      for (int r = 1; r <= kRounds; ++r) {
        Await(go, r);
        stop.Claim(issued.load());
        done = r;
      }
    });
    int lost = 0;
    for (int r = 1; r <= kRounds; ++r) {
      issued = stop.Issue();
      go = r;
      Jitter::Point();
      stop.Cancel();
      Await(done, r);
      if (!stop) ++lost;
    }
    decoder.join();
    QCOMPARE(lost, 0);
    // A start made after the stop runs.
    QVERIFY(stop.Claim(stop.Issue()));
    QVERIFY(!stop);
  }

  // The window changes the value while the decoder applies the previous one: the last value
  // written is always the last one applied.
  void changesAreNeverLost() {
    constexpr int kRounds = 300, kChanges = 20;
    int lost = 0;
    for (int r = 0; r < kRounds; ++r) {
      Latest<double, Jitter> tempo(1.0);
      std::atomic<bool> written{false};
      double applied = 1.0;
      std::thread decoder([&] {
        double v = 0;
        while (!written.load())
          if (tempo.Take(v)) applied = v;
        if (tempo.Take(v)) applied = v;
      });
      for (int i = 1; i <= kChanges; ++i) {
        tempo.Set(1.0 + i);
        Jitter::Point();
      }
      written = true;
      decoder.join();
      if (applied != 1.0 + kChanges) ++lost;
    }
    QCOMPARE(lost, 0);
  }

  // A seek's second and mode arrive as they were asked, over the whole range of both: the
  // longest media's seconds and beyond, every mode the decoder knows and the byte's edge.
  void seekRoundTrip_data() {
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("mode");
    QTest::newRow("start") << 0 << 0;
    QTest::newRow("a step back") << 7 << 1;
    QTest::newRow("a step forward") << 7 << 16;
    QTest::newRow("two hours") << 7200 << 16;
    QTest::newRow("the largest second") << std::numeric_limits<int>::max() << 1;
    QTest::newRow("the largest mode") << 12345 << 255;
  }
  void seekRoundTrip() {
    QFETCH(int, second);
    QFETCH(int, mode);
    SeekRequest seek;
    QVERIFY(!seek.Pending());
    QVERIFY(seek.Ask(second, mode));
    QVERIFY(seek.Pending());
    int s = -1, m = -1;
    QVERIFY(seek.Peek(s, m));
    QCOMPARE(s, second);
    QCOMPARE(m, mode);
    // Pending until done, one at a time.
    QVERIFY(!seek.Ask(1, 0));
    QVERIFY(seek.Peek(s, m));
    QCOMPARE(s, second);
    seek.Done();
    QVERIFY(!seek.Pending());
    QVERIFY(!seek.Peek(s, m));
  }

  // The window's seeks and the rewind at the end ask at the same time, each with its own
  // seconds and modes: the decoder sees every request whole, never the second of one with the
  // mode of another.
  void seeksArriveWhole() {
    constexpr int kTaken = 20000;
    SeekRequest seek;
    std::atomic<bool> end{false};
    // The window asks odd seconds, its mode following from the second; the rewind asks even
    // ones with mode 0. A second with the other's mode is a mixed pair.
    auto Mode = [](int second) { return second % 2 == 0 ? 0 : (second / 2) % 2 ? 16 : 1; };
    auto window = [&] {
      for (int i = 0; !end.load(); i = (i + 1) % 100000) seek.Ask(2 * i + 1, Mode(2 * i + 1));
    };
    auto rewind = [&] {
      for (int i = 0; !end.load(); i = (i + 1) % 100000) seek.Ask(2 * i, 0);
    };
    std::thread a(window), b(rewind);
    int mixed = 0, taken = 0;
    while (taken < kTaken) {
      int second = -1, mode = -1;
      if (!seek.Peek(second, mode)) continue;
      if (second < 0 || mode != Mode(second)) ++mixed;
      ++taken;
      seek.Done();
    }
    end = true;
    a.join();
    b.join();
    QCOMPARE(mixed, 0);
  }
};

QTEST_GUILESS_MAIN(TestHandover)
#include "tst_handover.moc"
