// The key table without a window: each key does one thing, and every description and key name
// the sheet shows has its Farsi wording.
#include "window/Keys.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QTest>
#include <QTranslator>

class TstKeyTable : public QObject {
  Q_OBJECT

private slots:
  void oneActionPerKey() {
    QSet<int> keys;
    QSet<int> acts;
    for (const Keys::Key& k : Keys::Table()) {
      QVERIFY(!k.keys.isEmpty());
      QVERIFY(qstrlen(k.text) > 0);
      QVERIFY2(!acts.contains(k.act), k.text);
      acts << k.act;
      for (int key : k.keys) {
        QVERIFY2(!keys.contains(key), qPrintable(Keys::Name(key)));
        keys << key;
        QCOMPARE(Keys::Find(key), &k);
        QVERIFY(!Keys::Name(key).isEmpty());
      }
    }
    QCOMPARE(Keys::Find(Qt::Key_A), nullptr);
    QCOMPARE(Keys::Find(Qt::Key_Tab), nullptr);
  }

  // Names that are the same in every language: symbols and the labels printed on the keys.
  void farsi() {
    QHash<int, QString> english;
    for (const Keys::Key& k : Keys::Table())
      for (int key : k.keys) english[key] = Keys::Name(key);
    QTranslator farsi;
    QVERIFY(farsi.load(":/qm/Farsi"));
    QCoreApplication::installTranslator(&farsi);
    const QSet<QString> same{"←", "→", "↑", "↓", "[", "]", "?", "؟", "F", "ب", "F1", "Esc"};
    for (const Keys::Key& k : Keys::Table()) {
      QVERIFY2(Keys::Text(k) != QLatin1String(k.text), k.text);
      for (int key : k.keys)
        QVERIFY2(same.contains(english[key]) || Keys::Name(key) != english[key],
                 qPrintable(english[key]));
    }
    QCoreApplication::removeTranslator(&farsi);
    QCOMPARE(Keys::Name(Qt::Key_Space), QString("Space"));
  }
};

QTEST_GUILESS_MAIN(TstKeyTable)
#include "tst_keytable.moc"
