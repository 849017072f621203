// The small shared widgets: icon button, slider (playable limit, chapter gaps and tool tips),
// progress ring.
#include "support/Markup.h"
#include "support/TestEnv.h"
#include "previews/WPreview.h"
#include "window/BButton.h"
#include "window/WLoad.h"
#include "window/WSlider.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVariantAnimation>

#include <algorithm>
#include <limits>

class TstWidgets : public QObject {
  Q_OBJECT

  TestEnv env;

  // Pixels of the slider's two-row band, left to right.
  static QVector<QRgb> Band(WSlider& s) {
    QImage img = s.grab().toImage();
    QVector<QRgb> row;
    for (int x = 0; x < img.width(); ++x) row << img.pixel(x, s.height() / 2);
    QVector<QRgb> upper;
    for (int x = 0; x < img.width(); ++x) upper << img.pixel(x, s.height() / 2 - 1);
    return row == upper ? row : QVector<QRgb>();
  }

  static void Fill(QWidget& w, const QColor& c) {
    QPalette pal = w.palette();
    pal.setColor(QPalette::Window, c);
    w.setPalette(pal);
    w.setAutoFillBackground(true);
  }

private slots:
  void initTestCase() {
    // The application style sheet gives the slider handle its size, as at start-up.
    Main::Frame(*qobject_cast<QApplication*>(qApp));
  }

  void button() {
    BButton square("play", "Play", 20, 42);
    QCOMPARE(square.size(), QSize(42, 42));
    QCOMPARE(square.iconSize(), QSize(20, 20));
    // Reached with Tab, never taken by a click.
    QCOMPARE(square.focusPolicy(), Qt::TabFocus);
    QVERIFY(square.styleSheet().isEmpty());
    BButton padded("play", "Play", 20, 42, 30, 14);
    QCOMPARE(padded.size(), QSize(42, 30));
    QCOMPARE(padded.styleSheet(), QString("QPushButton {padding-bottom: 14}"));
  }

  void playable_data() {
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("moves");
    QTest::newRow("click inside") << 49 << 49 << true;
    QTest::newRow("click at the limit") << 50 << 50 << false;
    QTest::newRow("drag beyond") << 10 << 150 << true;
  }
  void playable() {
    QFETCH(int, press);
    QFETCH(int, to);
    QFETCH(bool, moves);
    // Where the handle lands for a press at x = 50 when the whole slider may be used.
    WSlider free(0, 200, 0);
    free.resize(200, 12);
    free.show();
    QTest::mouseClick(&free, Qt::LeftButton, {}, QPoint(50, 6));
    const int atLimit = free.value();
    QVERIFY(atLimit > 40);

    WSlider s(0, 200, 0);
    s.resize(200, 12);
    s.fraction = 0.25;
    s.show();
    QSignalSpy changed(&s, &QSlider::valueChanged);
    QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(press, 6));
    QMouseEvent move(QEvent::MouseMove, QPointF(to, 6), s.mapToGlobal(QPoint(to, 6)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(&s, &move);
    QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(to, 6));
    QCOMPARE(!changed.isEmpty(), moves);
    if (!moves) QCOMPARE(s.value(), 0);
    if (to > 50) QCOMPARE(s.value(), atLimit);
    if (to == 49) QVERIFY(s.value() > 0 && s.value() < atLimit);
  }

  void chapterGaps() {
    const Chapters chapters{{"one", 0}, {"two", 60}};
    WSlider s(0, 120, 30);
    s.resize(202, 12);
    s.fraction = 0.5;
    s.chapters = &chapters;
    QVector<QRgb> band = Band(s);
    QCOMPARE(band.size(), 202);
    const QRgb track = QColor("#555").rgb(), playable = QColor("#CCC").rgb(),
               played = QColor("#369ecc").rgb();
    const QRgb none = band[100];
    QVERIFY(none != track && none != playable && none != played);
    // Gaps at the chapter starts: column 0 (its other column lies outside) and 100, 101.
    QCOMPARE(band[0], none);
    QCOMPARE(band[101], none);
    // value 30 of 120 on 202 pixels: 51 columns played (0..50), the gap at 0 included.
    QCOMPARE(band[1], played);
    QCOMPARE(band[50], played);
    QCOMPARE(band[51], playable);
    QCOMPARE(band[99], playable);
    // fraction 0.5 reaches column 100; past the second gap only the track is left.
    QCOMPARE(band[102], track);
    QCOMPARE(band[201], track);
  }

  void emptyRange() {
    // The seek bar before the first media: maximum 0 must neither divide by zero when painted
    // nor when asked for a chapter tool tip.
    const Chapters chapters{{"one", 0}, {"two", 60}};
    WSlider s(0, 0, 0);
    s.resize(100, 12);
    s.chapters = &chapters;
    s.show();
    QVector<QRgb> band = Band(s);
    QCOMPARE(band.size(), 100);
    QCOMPARE(band[50], QColor("#CCC").rgb());
    // Measured against 1 as the painting is: the second chapter lies far right, and the tip
    // is the first one's.
    QHelpEvent tip(QEvent::ToolTip, QPoint(50, 6), s.mapToGlobal(QPoint(50, 6)));
    QVERIFY(QApplication::sendEvent(&s, &tip));
    QCOMPARE(Markup::Shown(QToolTip::text()), QString("one"));
    QToolTip::hideText();
  }

  // Chapter seconds come from the network and may be any number: one far past the end leaves
  // the band whole and the tip on the chapter before it.
  void farChapter() {
    const Chapters chapters{{"one", 0}, {"far", std::numeric_limits<int>::max()}};
    WSlider s(0, 1, 0);
    s.resize(202, 12);
    s.fraction = 0;
    s.chapters = &chapters;
    s.show();
    QVector<QRgb> band = Band(s);
    QCOMPARE(band.size(), 202);
    QCOMPARE(band[100], QColor("#555").rgb());
    QCOMPARE(band[201], QColor("#555").rgb());
    QHelpEvent tip(QEvent::ToolTip, QPoint(150, 6), s.mapToGlobal(QPoint(150, 6)));
    QVERIFY(QApplication::sendEvent(&s, &tip));
    QCOMPARE(Markup::Shown(QToolTip::text()), QString("one"));
    QToolTip::hideText();
  }

  void chapterTip_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<QString>("title");
    QTest::newRow("99") << 99 << "one";
    QTest::newRow("100") << 100 << "two";
  }
  void chapterTip() {
    QFETCH(int, x);
    QFETCH(QString, title);
    const Chapters chapters{{"one", 0}, {"two", 60}};
    WSlider s(0, 120, 0);
    s.resize(202, 12);
    s.chapters = &chapters;
    s.show();
    QHelpEvent tip(QEvent::ToolTip, QPoint(x, 6), s.mapToGlobal(QPoint(x, 6)));
    QVERIFY(QApplication::sendEvent(&s, &tip));
    QCOMPARE(Markup::Shown(QToolTip::text()), title);
    QToolTip::hideText();
  }

  void ring_data() {
    QTest::addColumn<double>("progress");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("text");
    QTest::newRow("0") << 0.0 << true << false;
    QTest::newRow("0.5") << 0.5 << true << true;
    QTest::newRow("1") << 1.0 << false << false;
  }
  void ring() {
    QFETCH(double, progress);
    QFETCH(bool, shown);
    QFETCH(bool, text);
    QColor colour("#369ecc");
    QWidget parent;
    parent.setStyleSheet("background: black");
    parent.resize(200, 200);
    parent.show();
    WLoad ring(&parent, 80, 9, 14, &colour);
    QCOMPARE(ring.size(), QSize(91, 91));
    ring.Show(progress);
    QCOMPARE(ring.isVisible(), shown);
    QCOMPARE(ring.anim->state() == QAbstractAnimation::Running, shown);
    if (!shown) return;
    QImage img = ring.grab().toImage();
    int white = 0, accent = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, y);
        if (c.red() > 245 && c.green() > 245 && c.blue() > 245) ++white;
        if (qAbs(c.red() - 0x36) < 8 && qAbs(c.green() - 0x9e) < 8 && qAbs(c.blue() - 0xcc) < 8)
          ++accent;
      }
    QVERIFY(accent > 50);
    QCOMPARE(white > 10, text);
  }

  // On the side panel a typed text is plainly brighter than the placeholder, so that a filled
  // field (the enrolment code's) does not look empty.
  void typedIsNotPlaceholder() {
    QWidget panel;
    Fill(panel, QColor("#414141"));
    panel.resize(240, 50);
    auto* field = new QLineEdit(&panel);
    field->setGeometry(10, 10, 220, 30);
    field->setPlaceholderText("ABCD-1234");
    const auto brightest = [&] {
      const QImage shot = panel.grab().toImage();
      int most = 0;
      for (int y = 12; y < 38; ++y)
        for (int x = 12; x < 228; ++x) most = std::max(most, qGray(shot.pixel(x, y)));
      return most;
    };
    const int placeholder = brightest();
    field->setText("ABCD-1234");
    const int typed = brightest();
    QVERIFY2(typed >= 220 && typed - placeholder >= 50,
             qPrintable(QString("typed %1, placeholder %2").arg(typed).arg(placeholder)));
  }

  // The seek preview hides what lies under it (the foot bar's title): its background is the
  // same over white and over black.
  void previewIsOpaque() {
    QList<QRgb> seen;
    for (const char* under : {"white", "black"}) {
      QWidget area;
      Fill(area, QColor(under));
      area.resize(400, 300);
      auto* preview = new WPreview(&area);
      preview->Texts("1:00", "Chapter");
      preview->Place(QPoint(200, 250));
      const QImage shot = area.grab().toImage();
      const QRect r = preview->geometry();
      seen << shot.pixel(r.center().x(), r.top() + 2);
    }
    QCOMPARE(QColor(seen[0]), QColor(seen[1]));
  }
};

QTEST_MAIN(TstWidgets)
#include "tst_widgets.moc"
