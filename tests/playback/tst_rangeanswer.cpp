// What the downloaders keep of an answer, judged from its headers and its start, and when a
// cache file is whole. The downloaders' own tests play these answers through the stand-in;
// here are the forms it does not send (ranges, encodings) and files broken in one place each.
#include "KivoFile.h"

#include "playback/KivoCheck.h"
#include "playback/RangeAnswer.h"

#include <QTemporaryDir>
#include <QTest>

// Checks RangeAnswer and KivoCheck with small data tables. Head gets the type, range and length of
// an answer, Start gets the first body bytes, and both give a Verdict to compare. Whole gets a
// file on disk and the size it should have. Registering Verdict as a metatype lets the expected
// verdicts travel through the test table as column values.
Q_DECLARE_METATYPE(RangeAnswer::Verdict)

class TestRangeAnswer : public QObject {
  Q_OBJECT

private slots:
  // Asked for the rest of a 1000-byte file from byte 400.
  void head_data() {
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<RangeAnswer::Verdict>("verdict");
    using V = RangeAnswer;
    QTest::newRow("the rest") << QByteArray("application/octet-stream") << QByteArray() << 600LL
                              << V::Take;
    // A length of -1 stands for no length given, and is no reason to refuse.
    QTest::newRow("no length") << QByteArray() << QByteArray() << -1LL << V::Take;
    QTest::newRow("html") << QByteArray("text/html; charset=utf-8") << QByteArray() << 600LL
                          << V::Page;
    QTest::newRow("plain text, any case")
        << QByteArray(" Text/Plain") << QByteArray() << -1LL << V::Page;
    QTest::newRow("xhtml") << QByteArray("application/xhtml+xml") << QByteArray() << -1LL
                           << V::Page;
    // With no range, the length must be what is left: 1000 - 400 = 600. A length of 1000 would be
    // the file from its start, wrong to append at 400.
    QTest::newRow("the whole file") << QByteArray() << QByteArray() << 1000LL << V::Length;
    QTest::newRow("shorter") << QByteArray() << QByteArray() << 100LL << V::Length;
    QTest::newRow("a length that is no number")
        << QByteArray() << QByteArray() << -2LL << V::Length;
    QTest::newRow("range to the end")
        << QByteArray() << QByteArray("bytes 400-999/1000") << 600LL << V::Take;
    // Both ends count, so 400-499 is 499 - 400 + 1 = 100 bytes, matching the length; a total of *
    // is accepted.
    QTest::newRow("part of the rest")
        << QByteArray() << QByteArray("bytes 400-499/*") << 100LL << V::Take;
    QTest::newRow("range and length disagree")
        << QByteArray() << QByteArray("bytes 400-499/1000") << 600LL << V::Length;
    QTest::newRow("range from 0") << QByteArray() << QByteArray("bytes 0-999/1000") << -1LL
                                  << V::Elsewhere;
    // The last byte of a 1000-byte file is 999, so an end at 1000 lies outside it.
    QTest::newRow("range past the size")
        << QByteArray() << QByteArray("bytes 400-1000/1001") << -1LL << V::Elsewhere;
    QTest::newRow("another file's size")
        << QByteArray() << QByteArray("bytes 400-999/2000") << -1LL << V::Elsewhere;
    QTest::newRow("range unreadable")
        << QByteArray() << QByteArray("items 400-999/1000") << -1LL << V::Elsewhere;
  }

  void head() {
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, range);
    QFETCH(qint64, length);
    QTEST(RangeAnswer(400, 1000).Head(type, range, length), "verdict");
  }

  void start() {
    const RangeAnswer first(0, 1000), later(400, 1000);
    QCOMPARE(first.Start("mp4s\x07", false), RangeAnswer::Take);
    // Two bytes agree with the magic so far, so the verdict waits; with the flag true on the next
    // line, the same two bytes are refused.
    QCOMPARE(first.Start("mp", false), RangeAnswer::Wait);
    QCOMPARE(first.Start("mp", true), RangeAnswer::Magic);
    QCOMPARE(first.Start("<!DOCTYPE html>", false), RangeAnswer::Magic);
    // Past offset 0 the body's start is any packet's bytes.
    QCOMPARE(later.Start("<!DOCTYPE html>", false), RangeAnswer::Take);
  }

  void whole_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("declared");  // the size the file should have; -1: its own
    QTest::addColumn<bool>("whole");
    KivoFile kivo;
    for (int i = 0; i < 3; ++i) kivo.Audio(0, QByteArray(100, char('a' + i)));
    const QByteArray good = kivo.Bytes();
    QTest::newRow("whole") << good << -1 << true;
    QTest::newRow("short of its size") << good.left(good.size() - 1) << good.size() << false;
    QTest::newRow("past its size") << good + "x" << good.size() << false;
    // The tags take 6 and 7 bytes, so 13 fewer spaces keep the size equal to the good file's, and
    // only the content can give it away.
    QByteArray page = "<html>" + QByteArray(good.size() - 13, ' ') + "</html>";
    QTest::newRow("a page of the size") << page << -1 << false;
    KivoFile longer = kivo;
    longer.packets.last().size += 10;
    QTest::newRow("a packet past the end") << longer.Bytes() << -1 << false;
    KivoFile more = kivo;
    // Three packets were added above, so a count of 40 disagrees with the index.
    more.na = 40;
    QTest::newRow("more packets declared than indexed") << more.Bytes() << -1 << false;
  }

  void whole() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, declared);
    QTemporaryDir dir;
    const QString path = dir.filePath("x.kivo");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing flushes the buffered bytes, which Whole must find when it opens the path itself.
    f.close();
    // Rows with -1 pass the file's own size, so their false results must come from the content.
    QTEST(KivoCheck::Whole(path, declared < 0 ? bytes.size() : declared), "whole");
  }
};

QTEST_GUILESS_MAIN(TestRangeAnswer)
#include "tst_rangeanswer.moc"
