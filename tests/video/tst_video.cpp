// Both video surfaces on a real X server: what each paints, the OpenGL chain of a real
// playback with "vgpu" on, and when a course's opening keeps or rebuilds the surface.
#include "support/Need.h"
#include "engine/Sink.h"
#include "support/TestEnv.h"

#include "library/WMedia.h"
#include "playback/Decoder.h"
#include "playback/Player.h"
#include "playback/MVideoC.h"
#include "playback/MVideoG.h"
#include "window/WMain.h"
#include "window/Win.h"

#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QThread>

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

// A YUV 4:2:0 picture: the top half (y0, u, v), the bottom half (y1, u, v). An odd width's
// last chroma column, which the surface leaves out (width / 2 rounded down), is `edge`.
AVFrame* Yuv(int w, int h, int y0, int y1, int u, int v, int edge = 0) {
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
    if (w % 2) f->data[1][y * f->linesize[1] + w / 2] = f->data[2][y * f->linesize[2] + w / 2] =
        uint8_t(edge);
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

  TestEnv env;

private slots:
  void initTestCase() {
    QVERIFY(env.Open());
    CONFS->pcont = false;
  }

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
    g.Paint(Yuv(width, 90, Y0, Y1, U, V, 255));
    QImage shot = g.grabFramebuffer();
    // The right edge: an odd width's extra chroma column would show there.
    QVERIFY2(Near(shot.pixel(159, 10), Expected(Y0, U, V)),
             qPrintable(QColor(shot.pixel(159, 10)).name() + " " + Expected(Y0, U, V).name()));
    QVERIFY2(Near(shot.pixel(80, 10), Expected(Y0, U, V)),
             qPrintable(QColor(shot.pixel(80, 10)).name() + " " + Expected(Y0, U, V).name()));
    QVERIFY2(Near(shot.pixel(80, 80), Expected(Y1, U, V)),
             qPrintable(QColor(shot.pixel(80, 80)).name() + " " + Expected(Y1, U, V).name()));

    g.Show(0, 0);
    QVERIFY(!g.isVisible());
  }

  // "vgpu" on: the decoder hands over its own YUV pictures at the video's size, unscaled, and
  // the OpenGL surface shows the first of them as the ffmpeg tool decodes it.
  void openglChain() {
    NEED(Sink::Available(), "a PulseAudio server");
    CONFS->vgpu = true;
    QWidget view;
    view.resize(160, 90);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    MVideoG g(&view, 1);
    g.Size(QPoint(0, 0), QSize(160, 90));
    g.Show(160, 90);

    QTemporaryDir course;
    const QByteArray id = QByteArray::fromHex("00112233445566778899aabb");
    const QString file = course.filePath(id.toHex() + ".kivo");
    QVERIFY(QFile::copy(QString(KIVO_MEDIA) + "/av.kivo", file));
    MediaItem item;
    item.id = id;
    item.size[0] = QFileInfo(file).size();
    item.cdn[0] = 1;
    qRegisterMetaType<AVFrame*>("AVFrame*");
    Decoder decoder;
    QThread thread;
    decoder.moveToThread(&thread);
    thread.start();
    QList<int> formats;
    QList<QSize> sizes;
    QImage first;
    bool ended = false;
    QObject gui;
    QObject::connect(&decoder, &Decoder::Paint, &gui, [&](AVFrame* f) {
      formats << f->format;
      sizes << QSize(f->width, f->height);
      if (first.isNull()) {
        g.Paint(f);
        first = g.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
      } else {
        av_frame_free(&f);
      }
    });
    QObject::connect(&decoder, &Decoder::Playing, &gui, [&](int second, bool) {
      if (second == -2) ended = true;
    });
    decoder.folder = QDir(course.path());
    // A surface of another size: the OpenGL chain leaves scaling to the graphics card.
    decoder.Size(640, 360);
    decoder.Start(item, 0, CONFS->vgpu);
    QTRY_VERIFY_WITH_TIMEOUT(ended, 30000);
    decoder.Stop();
    QTRY_COMPARE_WITH_TIMEOUT(decoder.Pending(), 0, 10000);
    thread.quit();
    thread.wait();
    decoder.player->wait();
    QCoreApplication::sendPostedEvents(&gui);
    CONFS->vgpu = false;

    QVERIFY(!sizes.isEmpty());
    QCOMPARE(sizes.count(QSize(160, 90)), sizes.size());
    QCOMPARE(formats.count(AV_PIX_FMT_YUV420P), formats.size());

    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-nostdin", "-i", QString(KIVO_MEDIA) + "/av.mp4",
                            "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "bgra", "-"});
    QVERIFY(ffmpeg.waitForFinished(30000));
    const QByteArray reference = ffmpeg.readAllStandardOutput();
    QCOMPARE(reference.size(), 160 * 90 * 4);
    // The shader's rounded conversion against the tool's exact one: close, pixel by pixel.
    double sum = 0;
    for (int y = 0; y < 90; ++y)
      for (int x = 0; x < 160; ++x) {
        const QRgb got = first.pixel(x, y);
        const auto* want = reinterpret_cast<const uchar*>(reference.constData()) + 4 * (160 * y + x);
        sum += qAbs(qBlue(got) - want[0]) + qAbs(qGreen(got) - want[1]) + qAbs(qRed(got) - want[2]);
      }
    const double mean = sum / (160 * 90 * 3);
    QVERIFY2(mean < 12, qPrintable(QString::number(mean)));
  }

  // A course's opening keeps the surface while "vgpu", "vhwd" and "vquality" are what it was
  // made with, and makes a new one of the kind "vgpu" asks for when any of them changed.
  void surfaceRule_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("rebuilt");
    QTest::addColumn<bool>("gl");
    QTest::newRow("nothing") << "" << false << false;
    QTest::newRow("vgpu on") << "vgpu" << true << true;
    QTest::newRow("vhwd") << "vhwd" << true << false;
    QTest::newRow("vquality") << "vquality" << true << false;
  }
  void surfaceRule() {
    QFETCH(QString, change);
    QFETCH(bool, rebuilt);
    QFETCH(bool, gl);
    CONFS->vgpu = false;
    CONFS->vhwd = false;
    CONFS->vquality = 1;
    Win win;
    win.Surface();
    QVERIFY(dynamic_cast<MVideoC*>(win.main->video));
    QPointer<QWidget> before = dynamic_cast<QWidget*>(win.main->video);
    if (change == "vgpu") CONFS->vgpu = true;
    if (change == "vhwd") CONFS->vhwd = true;
    if (change == "vquality") CONFS->vquality = 2;
    win.Surface();
    QCOMPARE(before.isNull(), rebuilt);
    QCOMPARE(dynamic_cast<MVideoG*>(win.main->video) != nullptr, gl);
    QCOMPARE(dynamic_cast<MVideoC*>(win.main->video) != nullptr, !gl);
    // Made again with the same settings, it stays.
    QPointer<QWidget> now = dynamic_cast<QWidget*>(win.main->video);
    win.Surface();
    QVERIFY(!now.isNull());
    QCOMPARE(dynamic_cast<QWidget*>(win.main->video), now.data());
    CONFS->vgpu = false;
    CONFS->vhwd = false;
    CONFS->vquality = 1;
  }
};

QTEST_MAIN(TestVideo)
#include "tst_video.moc"
