#include "platform/Background.h"

#include <QTest>

#include <sched.h>

// Cores() counts the processors the thread may run on, not the machine's: the scaler's slice
// threads are sized by it, and on a machine shared through taskset or a container the
// machine's count oversubscribes the few processors there are.
class TstCores : public QObject {
  Q_OBJECT

private slots:
  void followsTheAffinitySet() {
    cpu_set_t all;
    QCOMPARE(sched_getaffinity(0, sizeof all, &all), 0);
    const int allowed = CPU_COUNT(&all);
    QCOMPARE(Cores(), allowed);
    // The first one or two of the allowed processors alone.
    for (int want = 1; want <= qMin(2, allowed); ++want) {
      cpu_set_t some;
      CPU_ZERO(&some);
      for (int cpu = 0, n = 0; cpu < CPU_SETSIZE && n < want; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
          CPU_SET(cpu, &some);
          ++n;
        }
      QCOMPARE(sched_setaffinity(0, sizeof some, &some), 0);
      QCOMPARE(Cores(), want);
    }
    QCOMPARE(sched_setaffinity(0, sizeof all, &all), 0);
  }
};

QTEST_APPLESS_MAIN(TstCores)
#include "tst_cores.moc"
