#include "support/Need.h"
#include "platform/FakeSaver.h"

#include "platform/Sleep.h"

#include <QCoreApplication>
#include <QTest>

class TstSleep : public QObject {
  Q_OBJECT

  FakeSaver* saver = nullptr;

  // Lets every call and answer on the bus arrive.
  static void Settle() { QTest::qWait(200); }

private slots:
  void initTestCase() {
    NEED(QDBusConnection::sessionBus().isConnected(), "a session bus");
    QCoreApplication::setApplicationName("Orvane");
    saver = new FakeSaver;
    QVERIFY(saver->Up());
  }
  void init() {
    saver->hold = false;
    saver->Reset();
  }
  void cleanupTestCase() { delete saver; }

  void holdAndRelease() {
    Sleep s;
    s.Hold(true);
    QTRY_VERIFY(s.Held());
    QCOMPARE(saver->inhibits, 1);
    QCOMPARE(saver->app, QString("Orvane"));
    QCOMPARE(saver->reason, QString("Palying Video"));
    // Asking again while held takes no second hold.
    s.Hold(true);
    Settle();
    QCOMPARE(saver->inhibits, 1);
    s.Hold(false);
    QVERIFY(!s.Held());
    QTRY_COMPARE(saver->uninhibits, 1);
    QVERIFY(saver->live.isEmpty());
    // Releasing without a hold sends nothing.
    s.Hold(false);
    Settle();
    QCOMPARE(saver->uninhibits, 1);
  }

  // The user pauses before the screen saver has answered: the hold it grants is given back.
  void releasedBeforeTheAnswer() {
    saver->hold = true;
    Sleep s;
    s.Hold(true);
    QTRY_COMPARE(saver->inhibits, 1);
    s.Hold(false);
    s.Hold(true);
    s.Hold(false);
    saver->Answer();
    QTRY_COMPARE(saver->uninhibits, 1);
    QVERIFY(saver->live.isEmpty());
    QVERIFY(!s.Held());
    QCOMPARE(saver->inhibits, 1);
  }

  void neverMoreThanOne() {
    Sleep s;
    for (int i = 0; i < 40; ++i) {
      s.Hold(i % 2 == 0);
      if (i % 3 == 0) QCoreApplication::processEvents();
    }
    s.Hold(true);
    QTRY_VERIFY(s.Held());
    Settle();
    QCOMPARE(saver->most, 1);
    QCOMPARE(saver->live.size(), 1);
    s.Hold(false);
    QTRY_VERIFY(saver->live.isEmpty());
  }

  void goneWithTheObject() {
    {
      Sleep s;
      s.Hold(true);
      QTRY_VERIFY(s.Held());
    }
    QTRY_VERIFY(saver->live.isEmpty());
  }

  // Without a screen saver nothing is held and nothing fails; one that appears later is used.
  void noScreenSaver() {
    saver->Down();
    Sleep s;
    s.Hold(true);
    Settle();
    QVERIFY(!s.Held());
    s.Hold(false);
    QVERIFY(saver->Up());
    s.Hold(true);
    QTRY_VERIFY(s.Held());
    QCOMPARE(saver->live.size(), 1);
  }
};

QTEST_MAIN(TstSleep)
#include "tst_sleep.moc"
