// The exam's rules without a window: scoring, the bodies sent to the service, the wordings,
// the clock and countdown texts, the placement of options and the progress record.
#include "exams/Exam.h"
#include "library/Format.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QTranslator>

#include <algorithm>

// Checks fixed inputs of the Exam functions, and of one Format lookup, against expected results. A
// slot with a `_data` partner runs once per row of that table and fetches its columns by name, so
// a renamed column must change in both places. The translator is the one member the slots share.
// The slots whose results are worded call Speak before asking for text, so none depends on the
// language an earlier slot left installed.
class TstExam : public QObject {
  Q_OBJECT

  QTranslator catalogue;

  // The catalogue of a language, alone.
  void Speak(const QString& language) {
    // Qt asks the installed translators in turn, so the previous one comes out first. Removing one
    // that was never installed, as on the first call, does nothing.
    QCoreApplication::removeTranslator(&catalogue);
    QVERIFY(catalogue.load(":/qm/" + language));
    QCoreApplication::installTranslator(&catalogue);
  }

private slots:
  void score_data() {
    QTest::addColumn<int>("correct");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("percent");
    QTest::newRow("2 of 3: 66.67") << 2 << 3 << 67;
    QTest::newRow("1 of 3: 33.33") << 1 << 3 << 33;
    // This row settles the rounding rule: cutting off the fraction or rounding halves to even
    // would both give 12. The 37.5 row below cannot tell half to even from half away from zero,
    // since both give 38.
    QTest::newRow("1 of 8: 12.5, half away from zero") << 1 << 8 << 13;
    QTest::newRow("3 of 8: 37.5") << 3 << 8 << 38;
    QTest::newRow("none answered") << 0 << 5 << 0;
    QTest::newRow("all") << 4 << 4 << 100;
    // No questions: no division, and nothing to be proud of.
    QTest::newRow("empty exam") << 0 << 0 << 0;
  }
  // The pass mark is inclusive and is met by the rounded percentage: 2 of 3 passes a mark of 67
  // although the exact value is 66.67, and fails 68. An empty exam passes only a mark of 0.
  void score() {
    QFETCH(int, correct);
    QFETCH(int, count);
    QFETCH(int, percent);
    QCOMPARE(Exam::Percent(correct, count), percent);
    QVERIFY(Exam::Passes(correct, count, percent));
    QVERIFY(!Exam::Passes(correct, count, percent + 1));
  }

  void byte_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("byte");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("127") << 127 << 127;
    QTest::newRow("128 clamped") << 128 << 127;
    QTest::newRow("300 clamped") << 300 << 127;
    QTest::newRow("negative") << -1 << 0;
  }
  // The cast reads the byte as signed whatever the platform's plain char is. An unclamped 128
  // would show up here as -128.
  void byte() {
    QFETCH(int, value);
    QFETCH(int, byte);
    QCOMPARE(int(static_cast<signed char>(Exam::Byte(value))), byte);
  }

  // The body is the exam's 12-byte id, one byte for the number, then each question's id followed
  // by its answer byte. A zero byte is built with QByteArray(1, 0) because appending the literal
  // "\x00" would stop at its terminator and add nothing.
  void report() {
    const QByteArray exam = QByteArray::fromHex("e1e2e3e4e5e6e7e8e9eaebec");
    const QByteArray q1 = QByteArray::fromHex("010101010101010101010101");
    const QByteArray q2 = QByteArray::fromHex("020202020202020202020202");
    QCOMPARE(Exam::Report(exam, 2, {{q1, 0}, {q2, 3}}).toHex(),
             (exam + "\x02" + q1 + QByteArray(1, 0) + q2 + "\x03").toHex());
    // Nothing answered: the exam and its 0 alone.
    QCOMPARE(Exam::Report(exam, 0, {}).toHex(), (exam + QByteArray(1, 0)).toHex());
    // One byte each, never wrapping into a negative number.
    QCOMPARE(Exam::Report(exam, 200, {{q1, 130}}).toHex(), (exam + "\x7f" + q1 + "\x7f").toHex());
  }

  // Two fixed bytes lead, then `lid`, then the exam's id: 26 bytes in all. Both ids are 12 bytes
  // long, so a swap would keep the length, and only their distinct contents reveal it.
  void check() {
    const QByteArray lid = QByteArray::fromHex("a1a2a3a4a5a6a7a8a9aaabac");
    const QByteArray exam = QByteArray::fromHex("e1e2e3e4e5e6e7e8e9eaebec");
    QCOMPARE(Exam::Check(lid, exam).toHex(), ("\x32\x02" + lid + exam).toHex());
  }

  void xwait_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<qint64>("seconds");
    QTest::newRow("30") << QByteArray("30") << qint64(30);
    QTest::newRow("spaces") << QByteArray(" 45 ") << qint64(45);
    QTest::newRow("absent") << QByteArray() << qint64(0);
    QTest::newRow("0") << QByteArray("0") << qint64(0);
    // A negative wait would count down past 1 for ever.
    QTest::newRow("negative") << QByteArray("-5") << qint64(0);
    QTest::newRow("not a number") << QByteArray("soon") << qint64(0);
    // The whole header must be an integer: reading the leading 1 and dropping the rest would give
    // 1, not 0.
    QTest::newRow("fraction") << QByteArray("1.5") << qint64(0);
    // The cap is 100 * 366 * 86400 = 3162240000 seconds, more than a 32-bit int holds, hence the
    // LL.
    QTest::newRow("beyond a century")
        << QByteArray("999999999999999") << qint64(100LL * 366 * 86400);
  }
  void xwait() {
    QFETCH(QByteArray, header);
    QFETCH(qint64, seconds);
    QCOMPARE(Exam::XWait(header), seconds);
  }

  void remaining() {
    // A failure at 1000 with a wait of 90 minutes: due at 6400.
    QCOMPARE(Exam::Remaining(1000, 90, 1000), qint64(5400));
    // One second before the due time the wait is still on; at the due time itself it is over.
    QCOMPARE(Exam::Remaining(1000, 90, 6399), qint64(1));
    QCOMPARE(Exam::Remaining(1000, 90, 6400), qint64(0));
    // Long past the due time only the sign matters, so callers must accept zero or less as over.
    QCOMPARE(Exam::Remaining(0, 90, 1700000000) <= 0, true);
  }

  // The wordings in the catalogue of each language: the Farsi ones as they always read, and
  // English ones for an English interface.
  void wait_data() {
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("farsi");
    QTest::addColumn<QString>("english");
    QTest::newRow("1 minute") << 1 << "1 دقیقه"
                              << "1 minute";
    QTest::newRow("60 minutes") << 60 << "60 دقیقه"
                                << "60 minutes";
    // The unit changes just above 60 minutes and just above 1440, not at them. The count is then
    // rounded to the nearest unit: 61 / 60 = 1.02 gives 1 hour, and 1441 / 1440 gives 1 day.
    QTest::newRow("61: 1 hour") << 61 << "1 ساعت"
                                << "1 hour";
    QTest::newRow("90: 1.5 rounded up") << 90 << "2 ساعت"
                                        << "2 hours";
    QTest::newRow("1440: 24 hours") << 1440 << "24 ساعت"
                                    << "24 hours";
    QTest::newRow("1441: 1 day") << 1441 << "1 روز"
                                 << "1 day";
    QTest::newRow("2880: 2 days") << 2880 << "2 روز"
                                  << "2 days";
  }
  // Both languages are asked in one row, so the wording has to be looked up at each call; a text
  // kept from the Farsi call would fail the English one.
  void wait() {
    QFETCH(int, minutes);
    Speak("Farsi");
    QTEST(Exam::Wait(minutes), "farsi");
    Speak("English");
    QTEST(Exam::Wait(minutes), "english");
  }

  // `order` lists the features in the order they must appear, which differs from the order of the
  // arguments. The 90-minute retake reads as 2 hours, by the same rounding as Wait.
  void features_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QString>("one");
    QTest::addColumn<QChar>("mark");
    QTest::newRow("Farsi") << "Farsi"
                           << QStringList{"\uE004 گذرانده شده", "\uE001 پیش نیاز مطالب بعدی",
                                          "\uE002 حداقل درصد صحیح: 60", "\uE000 مدت آزمون: 5 دقیقه",
                                          "\uE003 شرکت مجدد: 2 ساعت"}
                           << "\uE003 شرکت مجدد: 60 دقیقه" << QChar(0x200F);
    QTest::newRow("English") << "English"
                             << QStringList{"\uE004 Passed",
                                            "\uE001 Prerequisite of the later contents",
                                            "\uE002 Pass mark: 60%", "\uE000 Duration: 5 minutes",
                                            "\uE003 Retake after: 2 hours"}
                             << "\uE003 Retake after: 60 minutes" << QChar(0x200E);
  }
  void features() {
    QFETCH(QString, language);
    QFETCH(QStringList, order);
    QFETCH(QString, one);
    QFETCH(QChar, mark);
    Speak(language);
    // With nothing to show the result is empty, without even the surrounding div.
    QCOMPARE(Exam::Features(false, false, 0, 0, 0), QString());
    const QString all = Exam::Features(true, true, 60, 5, 90);
    int at = 0;
    for (const QString& span : order) {
      const int next = all.indexOf(span, at);
      // A missing span gives -1 and fails here too. The first span cannot be at 0, since the div's
      // opening tag comes before it.
      QVERIFY2(next > at, qPrintable(span));
      at = next;
    }
    const QString div =
        "<div style='white-space: pre-wrap; line-height: 1.3; text-align: center'>" + QString(mark);
    QVERIFY(all.startsWith(div + "<span"));
    // Five features have four gaps of five spaces, which the div's pre-wrap keeps from collapsing
    // into one.
    QCOMPARE(all.count("</span>     <span"), 4);
    // One feature: no separator.
    QCOMPARE(Exam::Features(false, false, 0, 0, 60),
             div + "<span style='white-space: nowrap'>" + one + "</span></div>");
  }

  // A text's direction is its first strong character's: numbers, marks and markup do not
  // decide.
  void direction_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("rtl");
    QTest::newRow("English") << "What does a prerequisite exam do?" << false;
    QTest::newRow("Farsi") << "آزمون پیش نیاز چه می کند؟" << true;
    QTest::newRow("number, then Farsi") << "2. آزمون" << true;
    // The Latin letters and the `rtl` inside the tags must be skipped; the first letter of the
    // text is the m of "mark", and the Farsi after it changes nothing.
    QTest::newRow("markup, then English") << "<b dir='rtl'>12</b> <i>mark</i> آزمون" << false;
    QTest::newRow("markup, then Farsi") << "<span>(1)</span> آزمون mark" << true;
    // Without a strong character the text counts as left to right.
    QTest::newRow("no letters") << "<b>42</b> ?" << false;
  }
  void direction() {
    QFETCH(QString, html);
    QFETCH(bool, rtl);
    QCOMPARE(Exam::RightToLeft(html), rtl);
    QCOMPARE(Exam::Mark(html), QString(QChar(rtl ? 0x200F : 0x200E)));
  }

  void clock_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "00:00:00";
    QTest::newRow("a minute") << qint64(60) << "00:01:00";
    QTest::newRow("59 s") << qint64(59) << "00:00:59";
    QTest::newRow("last second of a day") << qint64(86399) << "23:59:59";
    // A day or more: the hours go on instead of starting again at 00.
    QTest::newRow("a day") << qint64(86400) << "24:00:00";
    QTest::newRow("100 hours and 1 s") << qint64(360001) << "100:00:01";
  }
  void clock() {
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(Exam::Clock(seconds), text);
  }

  void countdown_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    // Unlike Clock, the parts are not padded, and leading units that are zero are dropped: 5400 s
    // is 1:30:0, 59 s just 59. Once a larger unit is shown, the zeros below it stay, as in
    // 1d/0:0:0.
    QTest::newRow("90 minutes") << qint64(5400) << "1:30:0";
    QTest::newRow("one second less") << qint64(5399) << "1:29:59";
    QTest::newRow("2d 3h 4m 5s") << qint64(2 * 86400 + 3 * 3600 + 4 * 60 + 5) << "2d/3:4:5";
    QTest::newRow("a day") << qint64(86400) << "1d/0:0:0";
    QTest::newRow("a minute") << qint64(60) << "1:0";
    QTest::newRow("59 s") << qint64(59) << "59";
    QTest::newRow("1 s") << qint64(1) << "1";
  }
  void countdown() {
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(Exam::Countdown(seconds), text);
  }

  void placement_data() {
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("cells");
    QTest::newRow("none") << 0 << 4;
    QTest::newRow("two") << 2 << 4;
    QTest::newRow("four") << 4 << 4;
    // Beyond four, rows of two are added.
    QTest::newRow("five") << 5 << 6;
    QTest::newRow("six") << 6 << 6;
    QTest::newRow("nine") << 9 << 10;
  }
  // The result has an entry for each cell, not only for each option, so five options give six
  // entries. Fixed seeds make every run the same.
  void placement() {
    QFETCH(int, options);
    QFETCH(int, cells);
    QSet<int> firsts;
    for (quint32 seed = 1; seed <= 64; ++seed) {
      QRandomGenerator random(seed);
      const QVector<int> position = Exam::Placement(options, random);
      QCOMPARE(position.size(), cells);
      // Every cell once: no two options share one.
      QVector<int> sorted = position;
      // Sorted, the entries must be exactly 0 to cells - 1, which rules out gaps and duplicates
      // together.
      std::sort(sorted.begin(), sorted.end());
      for (int i = 0; i < cells; ++i) QCOMPARE(sorted[i], i);
      // Entry 0 is the right answer's cell. It exists even with no options, as there are at least
      // four cells. Over the 64 seeds it must land in every cell, ten of them for nine options.
      firsts << position[0];
    }
    // The right answer is not always in the same place.
    QCOMPARE(firsts.size(), cells);
  }

  // Pass adds the id in lower case at the end of `exams` and leaves the other keys alone.
  void pass() {
    const QJsonObject progress{{"exams", QJsonArray{"aa00"}}, {"other", 1}};
    const QJsonObject after = Exam::Pass(progress, "E1E2E3");
    QCOMPARE(after.value("exams").toArray(), (QJsonArray{"aa00", "e1e2e3"}));
    QCOMPARE(after.value("other").toInt(), 1);
    // Already there in another case: kept once.
    QCOMPARE(Exam::Pass(after, "e1E2e3"), after);
    // A record without an `exams` list gets one.
    QCOMPARE(Exam::Pass(QJsonObject(), "BB").value("exams").toArray(), QJsonArray{"bb"});
    // The lookup ignores case as well, so an id in capitals finds its lower-case entry.
    QVERIFY(Format::Passed(progress, "AA00"));
    QVERIFY(!Format::Passed(progress, "aa01"));
  }
};

// Installing a translator needs an application object, and this main creates a QCoreApplication,
// which is enough without a display.
QTEST_GUILESS_MAIN(TstExam)
#include "tst_exam.moc"
