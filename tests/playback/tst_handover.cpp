// The window's requests to a running playback, hammered from two threads at once: a stop is
// never undone by a start that was already on its way, a change of speed, volume or size is
// never lost, and a seek's second and mode always arrive together.
#include "playback/Handover.h"

#include <QTest>

#include <atomic>
#include <chrono>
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

  // The window's seek and the rewind at the end ask at the same time: the decoder sees one of
  // them whole, never the second of one with the mode of the other.
  void seeksArriveWhole() {
    constexpr int kTaken = 20000;
    SeekRequest seek;
    std::atomic<bool> end{false};
    auto ask = [&](int second, int mode) {
      while (!end.load()) seek.Ask(second, mode);
    };
    std::thread window(ask, 7, 16), rewind(ask, 0, 0);
    int mixed = 0, taken = 0;
    while (taken < kTaken) {
      int second = -1, mode = -1;
      if (!seek.Peek(second, mode)) continue;
      if (!((second == 7 && mode == 16) || (second == 0 && mode == 0))) ++mixed;
      ++taken;
      seek.Done();
    }
    end = true;
    window.join();
    rewind.join();
    QCOMPARE(mixed, 0);
    seek.Done();
    QVERIFY(seek.Ask(3, 1));
    QVERIFY(!seek.Ask(4, 0));  // one seek at a time
    int second = -1, mode = -1;
    QVERIFY(seek.Peek(second, mode));
    QCOMPARE(second, 3);
    QCOMPARE(mode, 1);
  }
};

QTEST_GUILESS_MAIN(TestHandover)
#include "tst_handover.moc"
