// The previews' CPU budget: when a worker that keeps being asked may start its next piece of
// work, from a sequence of work done and waits asked for.
#include "previews/PreviewBudget.h"

#include <QTest>

class TstPreviewBudget : public QObject {
  Q_OBJECT

private slots:
  // Share 0.1 of a core, 0.05 s saved at most. Steps, in order: "s<at>:<cpu>" work of cpu
  // seconds ends at second at; "w<at>" asks at that second how long to wait, and the wait
  // answered last is compared.
  void wait_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<double>("wait");
    QTest::newRow("a fresh budget starts at once") << QStringList{"w0"} << 0.0;
    // Saved 0.05, spent 0.03: still saved, and the next starts at once.
    QTest::newRow("within what is saved") << QStringList{"s0:0.03", "w0"} << 0.0;
    // Spent past what is saved: the debt of 0.05 takes half a second to earn back.
    QTest::newRow("in debt") << QStringList{"s0:0.1", "w0"} << 0.5;
    QTest::newRow("the debt earned back in part") << QStringList{"s0:0.1", "w0.2"} << 0.3;
    QTest::newRow("the debt earned back") << QStringList{"s0:0.1", "w0.5"} << 0.0;
    // Work may start with nothing saved; its cost is charged when it ends.
    QTest::newRow("nothing saved is enough to start")
        << QStringList{"s0:0.05", "w0", "s0:0.02", "w0"} << 0.2;
    // A long pause saves no more than the burst: after it, steady work is held to the share.
    QTest::newRow("savings are bounded") << QStringList{"w100", "s100:0.1", "w100"} << 0.5;
    // Work of 0.02 s every 0.1 s is twice the share: the debt grows by 0.01 each time.
    QTest::newRow("steady asking above the share")
        << QStringList{"s0:0.07", "s0.1:0.02", "s0.2:0.02", "s0.3:0.02", "w0.3"} << 0.5;
    // A clock read out of order neither earns nor takes back.
    QTest::newRow("time going back earns nothing") << QStringList{"s1:0.1", "w0.5"} << 0.5;
  }
  void wait() {
    QFETCH(QStringList, steps);
    QFETCH(double, wait);
    PreviewBudget budget(0.1, 0.05);
    double got = -1;
    for (const QString& step : steps) {
      const QStringList parts = step.mid(1).split(':');
      if (step.startsWith('s'))
        budget.Spend(parts[1].toDouble(), parts[0].toDouble());
      else
        got = budget.Wait(parts[0].toDouble());
    }
    QVERIFY2(qAbs(got - wait) < 1e-9, qPrintable(QString::number(got)));
  }

  // Work that reports no time, or a negative one from a clock that stepped, costs nothing.
  void negativeCostIsNothing() {
    PreviewBudget budget(0.1, 0.05);
    budget.Spend(-1, 0);
    QCOMPARE(budget.Saved(), 0.05);
  }
};

QTEST_APPLESS_MAIN(TstPreviewBudget)
#include "tst_previewbudget.moc"
