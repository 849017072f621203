// The previews' memory bound: which pictures a sequence of puts and finds leaves held.
#include "previews/PreviewCache.h"

#include <QTest>

namespace {

// A picture of w x h 32-bit pixels: w * h * 4 bytes.
QImage Picture(int w, int h = 1) {
  QImage p(w, h, QImage::Format_RGB32);
  p.fill(Qt::gray);
  return p;
}

}  // namespace

class TstPreviewCache : public QObject {
  Q_OBJECT

private slots:
  // Steps: "p<key>:<width>" puts a picture of width x 1 (4 bytes a pixel), "f<key>" finds one.
  void bound_data() {
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("held");
    QTest::addColumn<qint64>("bytes");
    QTest::newRow("within the bound") << qint64(400) << QStringList{"p1:25", "p2:25", "p3:25"}
                                      << QList<int>{1, 2, 3} << qint64(300);
    QTest::newRow("exactly the bound") << qint64(300) << QStringList{"p1:25", "p2:25", "p3:25"}
                                       << QList<int>{1, 2, 3} << qint64(300);
    QTest::newRow("the oldest goes") << qint64(300)
                                     << QStringList{"p1:25", "p2:25", "p3:25", "p4:25"}
                                     << QList<int>{2, 3, 4} << qint64(300);
    // A find makes a picture the newest: the one not looked at since goes instead.
    QTest::newRow("a found one stays") << qint64(300)
                                       << QStringList{"p1:25", "p2:25", "p3:25", "f1", "p4:25"}
                                       << QList<int>{1, 3, 4} << qint64(300);
    QTest::newRow("a large one evicts several")
        << qint64(300) << QStringList{"p1:25", "p2:25", "p3:25", "p4:60"} << QList<int>{4}
        << qint64(240);
    QTest::newRow("larger than the bound is not kept")
        << qint64(300) << QStringList{"p1:25", "p2:100"} << QList<int>{1} << qint64(100);
    QTest::newRow("a key put again is replaced")
        << qint64(300) << QStringList{"p1:25", "p2:25", "p1:50"} << QList<int>{1, 2}
        << qint64(300);
    QTest::newRow("bound 0 keeps nothing") << qint64(0) << QStringList{"p1:1"} << QList<int>{}
                                           << qint64(0);
  }
  void bound() {
    QFETCH(qint64, bound);
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, held);
    QFETCH(qint64, bytes);
    PreviewCache cache(bound);
    for (const QString& s : steps) {
      const int key = s.mid(1).section(':', 0, 0).toInt();
      if (s.startsWith('p'))
        cache.Put(key, Picture(s.section(':', 1).toInt()));
      else
        cache.Find(key);
      QVERIFY2(cache.Bytes() <= bound, qPrintable(s));
    }
    for (int key = 0; key < 10; ++key) QCOMPARE(cache.Has(key), held.contains(key));
    QCOMPARE(cache.Count(), held.size());
    QCOMPARE(cache.Bytes(), bytes);
  }

  void findGivesThePictureAndClearEmpties() {
    PreviewCache cache(1 << 20);
    QImage p = Picture(192, 108);
    p.fill(Qt::red);
    cache.Put(7, p);
    QCOMPARE(cache.Find(7), p);
    QVERIFY(cache.Find(8).isNull());
    cache.Put(8, QImage());  // a null picture is not kept
    QVERIFY(!cache.Has(8));
    cache.Clear();
    QCOMPARE(cache.Count(), 0);
    QCOMPARE(cache.Bytes(), qint64(0));
    QVERIFY(cache.Find(7).isNull());
  }
};

QTEST_APPLESS_MAIN(TstPreviewCache)
#include "tst_previewcache.moc"
