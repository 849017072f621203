#include "playback/MVideoC.h"
#include "playback/MVideoG.h"

#include <QTest>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

AVFrame* Rgb(int w, int h, QRgb top, QRgb bottom) {
  AVFrame* f = av_frame_alloc();
  f->format = AV_PIX_FMT_RGB32;
  f->width = w;
  f->height = h;
  av_frame_get_buffer(f, 0);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(f->data[0] + y * f->linesize[0]);
    for (int x = 0; x < w; ++x) row[x] = y < h / 2 ? top : bottom;
  }
  return f;
}

// A YUV 4:2:0 picture: the top half (y0, u, v), the bottom half (y1, u, v).
AVFrame* Yuv(int w, int h, int y0, int y1, int u, int v) {
  AVFrame* f = av_frame_alloc();
  f->format = AV_PIX_FMT_YUV420P;
  f->width = w;
  f->height = h;
  av_frame_get_buffer(f, 0);
  for (int y = 0; y < h; ++y)
    memset(f->data[0] + y * f->linesize[0], y < h / 2 ? y0 : y1, size_t(w));
  for (int y = 0; y < (h + 1) / 2; ++y) {
    memset(f->data[1] + y * f->linesize[1], u, size_t((w + 1) / 2));
    memset(f->data[2] + y * f->linesize[2], v, size_t((w + 1) / 2));
  }
  return f;
}

// What the shader makes of 8-bit Y, U and V.
QColor Expected(int y, int u, int v) {
  double Y = y / 255.0 - 0.07, U = u / 255.0 - 0.5, V = v / 255.0 - 0.5;
  auto c = [](double x) { return qBound(0, int(std::lround(x * 255)), 255); };
  return QColor(c(1.2 * Y + 1.6 * V), c(1.2 * Y - 0.4 * U - 0.8 * V), c(1.2 * Y + 2.0 * U));
}

bool Near(QColor a, QColor b) {
  return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 &&
         qAbs(a.blue() - b.blue()) <= 3;
}

}  // namespace

class TestVideo : public QObject {
  Q_OBJECT

private slots:
  void painterSurface() {
    QWidget view;
    view.resize(200, 120);
    view.show();
    MVideoC c(&view);
    c.Size(QPoint(10, 5), QSize(160, 90));
    QCOMPARE(c.geometry(), QRect(10, 5, 160, 90));

    c.Show(0, 0);  // an audio content
    QVERIFY(!c.isVisible());
    c.Show(160, 90);
    QVERIFY(c.isVisible());
    c.Paint(Rgb(160, 90, qRgb(255, 0, 0), qRgb(0, 0, 255)));
    QImage shot = c.grab().toImage();
    QCOMPARE(QColor(shot.pixel(80, 10)), QColor(Qt::red));
    QCOMPARE(QColor(shot.pixel(80, 80)), QColor(Qt::blue));

    // A new video drops the old picture: black until its first picture.
    c.Show(320, 180);
    QVERIFY(c.Frame() == nullptr);
    QCOMPARE(c.Video(), QSize(320, 180));
    QCOMPARE(QColor(c.grab().toImage().pixel(80, 10)), QColor(Qt::black));
  }

  void precision_data() {
    QTest::addColumn<bool>("es");
    QTest::addColumn<int>("quality");
    QTest::addColumn<QString>("line");
    QTest::newRow("desktop") << false << 3 << "";
    QTest::newRow("es high") << true << 1 << "precision highp float;";
    QTest::newRow("es medium") << true << 2 << "precision mediump float;";
    QTest::newRow("es low") << true << 3 << "precision lowp float;";
  }
  void precision() {
    QFETCH(bool, es);
    QFETCH(int, quality);
    QFETCH(QString, line);
    QCOMPARE(MVideoG::Precision(es, quality), line);
  }

  void openglSurface_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("even") << 160;
    QTest::newRow("odd width") << 161;
  }
  void openglSurface() {
    QFETCH(int, width);
    QWidget view;
    view.resize(200, 120);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    MVideoG g(&view, 1);
    g.Size(QPoint(0, 0), QSize(160, 90));
    g.Show(width, 90);
    QVERIFY(g.isVisible());
    const int Y0 = 200, Y1 = 60, U = 100, V = 170;
    g.Paint(Yuv(width, 90, Y0, Y1, U, V));
    QImage shot = g.grabFramebuffer();
    QVERIFY2(Near(shot.pixel(80, 10), Expected(Y0, U, V)),
             qPrintable(QColor(shot.pixel(80, 10)).name() + " " + Expected(Y0, U, V).name()));
    QVERIFY2(Near(shot.pixel(80, 80), Expected(Y1, U, V)),
             qPrintable(QColor(shot.pixel(80, 80)).name() + " " + Expected(Y1, U, V).name()));

    g.Show(0, 0);
    QVERIFY(!g.isVisible());
  }
};

QTEST_MAIN(TestVideo)
#include "tst_video.moc"
