// What is kept of the watched ranges without a window or a database: merging, the share and the
// 90 % mark, the counts of a segment, a course's share, and the stored form with its strict
// reader.
#include "progress/Watched.h"

#include <QTest>

using Ranges = Watched::Ranges;
using Timed = QVector<QPair<Ranges, int>>;

class TstWatched : public QObject {
  Q_OBJECT

private slots:
  void merge_data() {
    QTest::addColumn<Ranges>("in");
    QTest::addColumn<Ranges>("out");
    QTest::newRow("none") << Ranges{} << Ranges{};
    QTest::newRow("one") << Ranges{{2, 5}} << Ranges{{2, 5}};
    QTest::newRow("apart, out of order") << Ranges{{8, 9}, {0, 3}} << Ranges{{0, 3}, {8, 9}};
    QTest::newRow("overlapping") << Ranges{{0, 4}, {3, 7}} << Ranges{{0, 7}};
    // An end is exclusive: [0, 4) and [4, 6) leave no gap.
    QTest::newRow("adjacent") << Ranges{{4, 6}, {0, 4}} << Ranges{{0, 6}};
    QTest::newRow("one unit apart") << Ranges{{0, 4}, {5, 6}} << Ranges{{0, 4}, {5, 6}};
    QTest::newRow("nested") << Ranges{{0, 10}, {2, 3}, {4, 9}} << Ranges{{0, 10}};
    QTest::newRow("same twice") << Ranges{{1, 2}, {1, 2}} << Ranges{{1, 2}};
    QTest::newRow("same start, longer later") << Ranges{{1, 2}, {1, 6}} << Ranges{{1, 6}};
    QTest::newRow("chain closes gaps") << Ranges{{0, 2}, {6, 8}, {2, 6}} << Ranges{{0, 8}};
    QTest::newRow("empty and reversed dropped") << Ranges{{3, 3}, {5, 1}, {7, 9}}
                                                << Ranges{{7, 9}};
    QTest::newRow("largest values") << Ranges{{32000, 32767}, {0, 32000}}
                                    << Ranges{{0, 32767}};
  }
  void merge() {
    QFETCH(Ranges, in);
    QFETCH(Ranges, out);
    QCOMPARE(Watched::Merge(in), out);
  }

  // Merging a playback's ranges so far into what is kept, again at every save, keeps the same.
  void mergeAgain() {
    const Ranges kept{{0, 6}, {20, 24}};
    const Ranges playing{{5, 12}};
    const Ranges once = Watched::Merge(kept, playing);
    QCOMPARE(once, (Ranges{{0, 12}, {20, 24}}));
    QCOMPARE(Watched::Merge(once, playing), once);
    QCOMPARE(Watched::Merge(playing, kept), once);
  }

  // Shares and the mark. A 60 s media has 12 units; durations round as the ranges' ends do,
  // so that a media watched to its last reported second is whole.
  void share_data() {
    QTest::addColumn<Ranges>("ranges");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<double>("share");
    QTest::addColumn<bool>("done");
    QTest::newRow("nothing") << Ranges{} << 60 << 0.0 << false;
    QTest::newRow("all") << Ranges{{0, 12}} << 60 << 1.0 << true;
    QTest::newRow("89 % is not done") << Ranges{{0, 89}} << 500 << 0.89 << false;
    QTest::newRow("exactly 90 %") << Ranges{{0, 9}} << 50 << 0.9 << true;
    QTest::newRow("90 % in two pieces") << Ranges{{0, 4}, {5, 10}} << 50 << 0.9 << true;
    QTest::newRow("overlaps count once") << Ranges{{0, 5}, {0, 5}, {2, 4}} << 50 << 0.5 << false;
    QTest::newRow("past the end does not count") << Ranges{{6, 30}} << 60 << 0.5 << false;
    // 62 s ends in unit 12 (12.4), as the last second does.
    QTest::newRow("62 s watched to its end") << Ranges{{0, 12}} << 62 << 1.0 << true;
    QTest::newRow("7 s watched whole") << Ranges{{0, 1}} << 7 << 1.0 << true;
    QTest::newRow("too short for a unit") << Ranges{{0, 1}} << 2 << 0.0 << false;
    QTest::newRow("no duration") << Ranges{{0, 12}} << 0 << 0.0 << false;
    QTest::newRow("negative duration") << Ranges{{0, 12}} << -60 << 0.0 << false;
  }
  void share() {
    QFETCH(Ranges, ranges);
    QFETCH(int, seconds);
    QFETCH(double, share);
    QFETCH(bool, done);
    QCOMPARE(Watched::Share(ranges, seconds), share);
    QCOMPARE(Watched::Done(ranges, seconds), done);
  }

  // The segment head's "done of total": media without a unit are not counted at all.
  void tally_data() {
    QTest::addColumn<Timed>("media");
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("total");
    QTest::newRow("no media") << Timed{} << 0 << 0;
    QTest::newRow("none watched") << Timed{{{}, 60}, {{}, 60}} << 0 << 2;
    QTest::newRow("3 of 7") << Timed{{{{0, 12}}, 60}, {{{0, 11}}, 60}, {{{0, 10}}, 60},
                                     {{{0, 10}}, 60}, {{}, 60}, {{{0, 3}}, 60}, {{{1, 12}}, 60}}
                            << 3 << 7;
    QTest::newRow("too short to count") << Timed{{{{0, 12}}, 60}, {{}, 2}} << 1 << 1;
  }
  void tally() {
    QFETCH(Timed, media);
    QFETCH(int, done);
    QFETCH(int, total);
    const Watched::Count c = Watched::Tally(media);
    QCOMPARE(c.done, done);
    QCOMPARE(c.total, total);
  }

  // A course's share weighs each media by its duration.
  void course_data() {
    QTest::addColumn<Timed>("media");
    QTest::addColumn<double>("share");
    QTest::newRow("no media") << Timed{} << 0.0;
    QTest::newRow("half of one") << Timed{{{{0, 6}}, 60}} << 0.5;
    // 12 of 12 units and 0 of 36.
    QTest::newRow("short one whole, long one not") << Timed{{{{0, 12}}, 60}, {{}, 180}} << 0.25;
    QTest::newRow("both halves") << Timed{{{{0, 6}}, 60}, {{{6, 24}}, 180}} << 0.5;
  }
  void course() {
    QFETCH(Timed, media);
    QFETCH(double, share);
    QCOMPARE(Watched::Share(media), share);
  }

  void encode_data() {
    QTest::addColumn<Ranges>("ranges");
    QTest::addColumn<QByteArray>("buf");
    QTest::newRow("none") << Ranges{} << QByteArray::fromHex("01");
    QTest::newRow("one") << Ranges{{0, 12}} << QByteArray::fromHex("010000000c");
    QTest::newRow("two, big-endian") << Ranges{{2, 3}, {300, 32767}}
                                     << QByteArray::fromHex("0100020003012c7fff");
    // Written merged, whatever it is given.
    QTest::newRow("merged first") << Ranges{{4, 6}, {0, 4}} << QByteArray::fromHex("0100000006");
  }
  void encode() {
    QFETCH(Ranges, ranges);
    QFETCH(QByteArray, buf);
    QCOMPARE(Watched::Encode(ranges).toHex(), buf.toHex());
    Ranges back{{9, 9}};
    QVERIFY(Watched::Decode(buf, &back));
    QCOMPARE(back, Watched::Merge(ranges));
  }

  // Whatever the encoder does not write is refused whole, and nothing of it is read.
  void refused_data() {
    QTest::addColumn<QByteArray>("buf");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("another version") << QByteArray::fromHex("020000000c");
    QTest::newRow("version 0") << QByteArray::fromHex("00");
    QTest::newRow("a range cut short") << QByteArray::fromHex("010000000c00");
    QTest::newRow("three bytes over") << QByteArray::fromHex("010000000c000100");
    QTest::newRow("negative start") << QByteArray::fromHex("01ffff0002");
    QTest::newRow("empty range") << QByteArray::fromHex("0100030003");
    QTest::newRow("reversed range") << QByteArray::fromHex("0100050003");
    QTest::newRow("out of order") << QByteArray::fromHex("01000500060000000002");
    QTest::newRow("overlapping") << QByteArray::fromHex("01000000050004000a");
    QTest::newRow("touching") << QByteArray::fromHex("01000000040004000a");
    QTest::newRow("good, then junk") << QByteArray::fromHex("010000000cffff0000");
  }
  void refused() {
    QFETCH(QByteArray, buf);
    Ranges out{{1, 2}};
    QVERIFY(!Watched::Decode(buf, &out));
    QVERIFY(out.isEmpty());
  }

  // The rounding the upload's ranges use.
  void unit_data() {
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("unit");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("2 down") << 2 << 0;
    QTest::newRow("3 up") << 3 << 1;
    QTest::newRow("12 down") << 12 << 2;
    QTest::newRow("13 up") << 13 << 3;
  }
  void unit() {
    QFETCH(int, second);
    QFETCH(int, unit);
    QCOMPARE(int(Watched::Unit(second)), unit);
  }
};

QTEST_GUILESS_MAIN(TstWatched)
#include "tst_watched.moc"
