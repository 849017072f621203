// The decoding libraries opened at run time: every function the player calls is found, and a
// library that is not there is reported with the loader's reason instead of crashing.
#include "playback/MediaLibs.h"

#include <QTest>

class TestMediaLibs : public QObject {
  Q_OBJECT

private slots:
  void loadsEveryFunction() {
    QVERIFY2(MediaLibs::Load(), MediaLibs::Error());
    const MediaLibs& av = Av();
#define ORVANE_CHECK(f) QVERIFY2(av.f != nullptr, #f);
    ORVANE_MEDIA_FUNCTIONS(ORVANE_CHECK)
#undef ORVANE_CHECK
    // The table calls the real library: a packet made and freed through it.
    AVPacket* p = av.av_packet_alloc();
    QVERIFY(p);
    av.av_packet_free(&p);
    QVERIFY(!p);
  }

  void aMissingLibraryIsReported_data() {
    QTest::addColumn<QByteArray>("codecs");
    QTest::addColumn<QByteArray>("filters");
    QTest::addColumn<QByteArray>("named");
    const QByteArray codecs = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
    QTest::newRow("codecs") << QByteArray("libavcodec.so.999") << QByteArray("libavfilter.so.999")
                            << QByteArray("libavcodec.so.999");
    QTest::newRow("filters") << codecs << QByteArray("libavfilter.so.999")
                             << QByteArray("libavfilter.so.999");
    // A library without the functions: found, but not what the player needs.
    QTest::newRow("functions") << QByteArray("libz.so.1") << QByteArray("libz.so.1")
                               << QByteArray("av_packet_alloc");
  }

  void aMissingLibraryIsReported() {
    QFETCH(QByteArray, codecs);
    QFETCH(QByteArray, filters);
    QFETCH(QByteArray, named);
    MediaLibs libs;
    std::string error;
    QVERIFY(!MediaLibs::Open(libs, codecs.constData(), filters.constData(), &error));
    QVERIFY2(QByteArray::fromStdString(error).contains(named), error.c_str());
  }
};

QTEST_APPLESS_MAIN(TestMediaLibs)
#include "tst_medialibs.moc"
