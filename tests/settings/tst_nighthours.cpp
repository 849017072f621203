// The hours of the night window: what a stored start and end stand for.
#include "settings/NightHours.h"

#include <QTest>

// Runs the start, end and label rules of NightHours over tables of hours; Qt Test calls each test
// once per row of its _data slot, so a new case is a new row.
class TestNightHours : public QObject {
  Q_OBJECT

private slots:
  void from_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("from");
    QTest::newRow("off") << -1 << -1;
    QTest::newRow("midnight") << 0 << 0;
    QTest::newRow("last hour") << 23 << 23;
    // 24 is an end hour, never a start: a window from it would end after midnight.
    QTest::newRow("24") << 24 << -1;
    // An hour out of range turns the window off; it is not clamped to 23.
    QTest::newRow("30") << 30 << -1;
    QTest::newRow("below off") << -2 << -1;
  }
  void from() {
    QFETCH(int, stored);
    QTEST(NightHours::From(stored), "from");
  }

  // A stored end is kept when from < stored <= 24; otherwise the end is from + 1, as 22 with 6
  // gives 23.
  void till_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("till");
    QTest::newRow("kept") << 5 << 8 << 8;
    QTest::newRow("next hour kept") << 5 << 6 << 6;
    QTest::newRow("midnight kept") << 22 << 24 << 24;
    QTest::newRow("before the start") << 22 << 6 << 23;
    QTest::newRow("at the start") << 5 << 5 << 6;
    QTest::newRow("past midnight") << 5 << 25 << 6;
    QTest::newRow("never set") << 0 << 0 << 1;
    // Here 0 is not after 23, so the end is 23 + 1 = 24, midnight written as an end.
    QTest::newRow("last start") << 23 << 0 << 24;
  }
  void till() {
    QFETCH(int, from);
    QFETCH(int, stored);
    QTEST(NightHours::Till(from, stored), "till");
  }

  void text_data() {
    QTest::addColumn<int>("hour");
    QTest::addColumn<QString>("text");
    QTest::newRow("midnight, the start") << 0 << "00:00";
    QTest::newRow("3") << 3 << "03:00";
    QTest::newRow("23") << 23 << "23:00";
    QTest::newRow("midnight, the end") << 24 << "24:00";
  }
  void text() {
    QFETCH(int, hour);
    QTEST(NightHours::Text(hour), "text");
  }
};

// No application object is created, so these functions must work without one.
QTEST_APPLESS_MAIN(TestNightHours)
#include "tst_nighthours.moc"
