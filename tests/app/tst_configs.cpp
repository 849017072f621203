/*
 * Checks how settings move between the configs table and a Configs record: the defaults, the
 * limits and conversions on loading, and what a write stores. Store and Stored reach the table
 * with SQL of their own, so each direction is checked without the other. Reload fills a record
 * apart from CONFS, so a change made only to CONFS cannot show in it.
 */
#include "support/TestEnv.h"

#include <QSqlQuery>
#include <QTest>

namespace {

// A failed QVERIFY returns from this helper alone: the test is marked as failed, but its own body
// goes on.
void Store(const QString& key, const QByteArray& val) {
  QSqlQuery q;
  q.prepare("REPLACE INTO configs (key, val) VALUES (?, ?)");
  q.addBindValue(key);
  q.addBindValue(val);
  QVERIFY(q.exec());
}

// The marker tells a key without a row from one stored with an empty value; a query that fails
// gives it too.
QByteArray Stored(const QString& key) {
  QSqlQuery q;
  q.prepare("SELECT val FROM configs WHERE key=?");
  q.addBindValue(key);
  q.exec();
  return q.next() ? q.value(0).toByteArray() : QByteArray("<none>");
}

// Loads a fresh record from the table, as the next start would.
Configs Reload() {
  Configs c;
  c.Load();
  return c;
}

}  // namespace

class TestConfigs : public QObject {
  Q_OBJECT

  TestEnv env;

private slots:
  void initTestCase() { QVERIFY(env.Open()); }
  // Runs before each data row as well, so no value stored for one reaches the next.
  void init() { QSqlQuery("DELETE FROM configs WHERE key <> 'ver'"); }

  void defaults() {
    Configs c = Reload();
    QCOMPARE(c.vgpu, false);
    QCOMPARE(c.vhwd, false);
    QCOMPARE(c.vlow, false);
    QCOMPARE(c.ppause, false);
    QCOMPARE(c.pcont, true);
    QCOMPARE(c.pratea, false);
    QCOMPARE(c.prate, 5);
    QCOMPARE(c.pgain, 50);
    QCOMPARE(c.vquality, 1);
    QCOMPARE(c.pcache, 2);
    QCOMPARE(c.dlfrom, -1);
    QCOMPARE(c.dltill, 0);
    QCOMPARE(c.arate, 0);
    QCOMPARE(c.amono, 0);
    QCOMPARE(c.aamp, 0);
    QCOMPARE(c.vapi, QString("Auto"));
    QCOMPARE(c.adevice, QString("Default Output Device"));
    QCOMPARE(c.asample, QString("Auto"));
    QCOMPARE(c.plang, QString());
    QCOMPARE(c.precs, QByteArray());
  }

  // Expected values are text, so that one column serves every kind of field. Out of range,
  // vquality ends at 1 or 3 and pcache at 1 or 100, while dlfrom and prate keep the number stored.
  void loading_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("loaded");
    QTest::newRow("vquality above") << "vquality" << QByteArray("7") << "3";
    QTest::newRow("vquality below") << "vquality" << QByteArray("-2") << "1";
    QTest::newRow("vquality text") << "vquality" << QByteArray("abc") << "1";
    QTest::newRow("pcache zero") << "pcache" << QByteArray("0") << "1";
    QTest::newRow("pcache above") << "pcache" << QByteArray("250") << "100";
    QTest::newRow("pcache in range") << "pcache" << QByteArray("37") << "37";
    QTest::newRow("boolean two") << "vgpu" << QByteArray("2") << "true";
    QTest::newRow("boolean text") << "pcont" << QByteArray("abc") << "false";
    QTest::newRow("boolean zero") << "pcont" << QByteArray("0") << "false";
    QTest::newRow("dlfrom unclamped") << "dlfrom" << QByteArray("99") << "99";
    QTest::newRow("prate unclamped") << "prate" << QByteArray("-40") << "-40";
    QTest::newRow("integer text") << "pgain" << QByteArray("x1") << "0";
    QTest::newRow("text") << "adevice" << QByteArray("Null Output") << "Null Output";
    QTest::newRow("text non-latin") << "plang" << QString("فارسی").toLocal8Bit() << "فارسی";
    // The length is needed: without it the literal would end at its leading zero byte and the
    // array would be empty.
    QTest::newRow("raw bytes") << "precs" << QByteArray("\x00\xff", 2) << "00ff";
  }
  void loading() {
    QFETCH(QString, key);
    QFETCH(QByteArray, stored);
    QFETCH(QString, loaded);
    Store(key, stored);
    Configs c = Reload();
    // Only the row's key is compared. A key missing here would give an empty string, so a data row
    // for another field needs its entry too.
    QMap<QString, QString> got = {{"vquality", QString::number(c.vquality)},
                                  {"pcache", QString::number(c.pcache)},
                                  {"vgpu", c.vgpu ? "true" : "false"},
                                  {"pcont", c.pcont ? "true" : "false"},
                                  {"dlfrom", QString::number(c.dlfrom)},
                                  {"prate", QString::number(c.prate)},
                                  {"pgain", QString::number(c.pgain)},
                                  {"adevice", c.adevice},
                                  {"plang", c.plang},
                                  {"precs", QString(c.precs.toHex())}};
    QCOMPARE(got.value(key), loaded);
  }

  void unknownKeysAreIgnored() {
    Store("colour", "blue");
    // The record has a field of this name, but a row for it is not loaded.
    Store("ltr", "0");
    Configs c = Reload();
    QCOMPARE(c.ltr, true);
    QCOMPARE(c.vquality, 1);
  }

  void writesMirrorTheRecord() {
    // Changed without an Update: the writes below store their own key and must not carry this
    // field along.
    CONFS->ltr = false;
    CONFS->Lang("Farsi");
    CONFS->Quality(2);
    CONFS->DlTill(6);
    CONFS->vlow = true;
    CONFS->Update("vlow", CONFS->vlow);
    CONFS->adevice = "Speakers";
    CONFS->Update("adevice", CONFS->adevice);
    QCOMPARE(Stored("plang"), QByteArray("Farsi"));
    QCOMPARE(Stored("vquality"), QByteArray("2"));
    QCOMPARE(Stored("dltill"), QByteArray("6"));
    QCOMPARE(Stored("vlow"), QByteArray("1"));
    QCOMPARE(Stored("ltr"), QByteArray("<none>"));

    Configs c = Reload();
    QCOMPARE(c.plang, QString("Farsi"));
    QCOMPARE(c.vquality, 2);
    QCOMPARE(c.dltill, 6);
    QCOMPARE(c.vlow, true);
    QCOMPARE(c.adevice, QString("Speakers"));
  }
};

QTEST_GUILESS_MAIN(TestConfigs)
#include "tst_configs.moc"
