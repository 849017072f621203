// Random fault sequences against the on-demand download: whatever the network does, the cache
// file ends up byte-identical to the server's file.
#include "support/KivoMedia.h"
#include "support/TestEnv.h"

#include "BuildConfig.h"
#include "Service.h"
#include "playback/Decoder.h"
#include "playback/Downloader.h"
#include "playback/EX.h"

#include <QCryptographicHash>
#include <QNetworkProxy>
#include <QRandomGenerator>
#include <QTest>

extern "C" {
#include <libavutil/error.h>
}

namespace {

const QByteArray kLid = QByteArray::fromHex("0123456789abcdef01234567");
const QByteArray kCid = QByteArray::fromHex("89abcdef0123456789abcdef");
const QByteArray kId = QByteArray::fromHex("b0b1b2b3b4b5b6b7b8b9babb");
const QByteArray kKey = "soak";
constexpr int kSequences = 200;
constexpr int kSize = 256 * 1024;

}  // namespace

class TestSoak : public QObject {
  Q_OBJECT

  TestEnv env;
  QTemporaryDir root, certs, course;

private slots:
  void initTestCase() { QVERIFY(env.Open()); }

  // One decoder and one service serve the whole run. Each sequence queues a few faults, reads the
  // media to its end through the decoder, then compares both the cache file and the bytes read
  // with the source.
  void randomFaultSequences() {
    svc::Service service(root.path(), certs.path());
    QVERIFY2(service.Start(), qPrintable(service.Error()));
    QNetworkProxy::setApplicationProxy(service.Proxy());
    const QByteArray media = KivoMedia(kSize, 1);
    QVERIFY(service.Store().AddEnrolment(kLid, kKey));
    QVERIFY(service.Store().AddMedia(kLid, kCid, kId, false, media, {0, 1, 2, 3, 4, 5}));
    const QByteArray want = QCryptographicHash::hash(media, QCryptographicHash::Sha256);

    Decoder decoder;
    decoder.folder = QDir(course.path());
    decoder.confs = CONFS->Media();
    decoder.confs.pcache = 1;
    // Hex digest of the same key the enrolment was added with; it forms the middle part of the
    // download path.
    QString md5 = QCryptographicHash::hash(kKey, QCryptographicHash::Md5).toHex();
    decoder.downloader->Base("." ORVANE_CONTENT_DOMAIN "/" + kLid.toHex() + "/" + md5 + "/" +
                             kCid.toHex() + "/");
    MediaItem item;
    item.id = kId;
    item.size[0] = kSize;
    // Three bits set for three hosts; the cap of two 3xx faults per sequence below relies on this.
    item.cdn[0] = 0b111;
    const QString path = course.filePath(kId.toHex() + ".kivo");

    // The fixed seed draws the same sequences on each run, so a sequence number in a failure
    // message can be reproduced.
    QRandomGenerator rng(20261215);
    int identical = 0;
    for (int seq = 0; seq < kSequences; ++seq) {
      // Faults the previous sequence left unused must not leak into this one, and a leftover
      // complete file would spare the download.
      service.ClearFaults();
      QFile::remove(path);
      int redirects = 0;
      QStringList plan;
      // The upper bound is exclusive: one to three faults.
      for (int i = 0, n = rng.bounded(1, 4); i < n; ++i) {
        svc::Fault f;
        f.times = 1;
        switch (rng.bounded(5)) {
          case 0:
            // At most kSize - 1 = 262143, so the cut falls short of the full body.
            f.cut = rng.bounded(kSize);
            plan << "cut";
            break;
          case 1:
            f.cut = rng.bounded(kSize);
            f.reset = true;
            plan << "reset";
            break;
          case 2:
            // Two draws in three become a plain cut, so a stall comes up in only 1/5 * 1/3 = 1/15
            // of the faults.
            if (rng.bounded(3) != 0) {
              f.cut = rng.bounded(kSize);
              plan << "cut";
              break;
            }
            f.cut = rng.bounded(kSize);
            f.stall = true;
            plan << "stall";
            break;
          case 3:
            // Every host gone would end the download with 580, which is not this test's case.
            if (redirects == 2) {
              f.status = 500;
              plan << "500";
              break;
            }
            f.status = 300 + rng.bounded(100);
            ++redirects;
            plan << "3xx";
            break;
          default:
            f.status = 500;
            f.body = QByteArray(100, 'x');
            plan << "500";
            break;
        }
        service.AddFault("dl*", "*", f);
      }
      // The previous sequence ended with stop set and its position at the end, so both are renewed
      // before Open.
      decoder.stop.Claim(decoder.stop.Issue());
      decoder.seek.Done();
      decoder.pos = 0;
      decoder.Open(item);
      QByteArray got;
      char buf[65536];
      try {
        for (;;) {
          int n = decoder.Read(reinterpret_cast<uint8_t*>(buf), sizeof buf);
          // Tested before the check below, because AVERROR_EOF is itself negative; zero or another
          // error fails the test.
          if (n == AVERROR_EOF) break;
          QVERIFY(n > 0);
          got.append(buf, n);
        }
      } catch (const EX& e) {
        QFAIL(qPrintable(
            QString("sequence %1 (%2): error %3").arg(seq).arg(plan.join(", ")).arg(e.code)));
      }
      // Stop and close come before the file is read back for the comparison.
      decoder.stop.Set();
      decoder.Close();
      QFile cached(path);
      QVERIFY(cached.open(QIODevice::ReadOnly));
      QVERIFY2(QCryptographicHash::hash(cached.readAll(), QCryptographicHash::Sha256) == want,
               qPrintable(QString("sequence %1 (%2)").arg(seq).arg(plan.join(", "))));
      QCOMPARE(got, media);
      // Reached only when the checks above passed, since a failing one returns from the test at
      // once.
      ++identical;
    }
    qInfo("soak: %d of %d random fault sequences ended with a byte-identical cache file", identical,
          kSequences);
  }
};

QTEST_GUILESS_MAIN(TestSoak)
#include "tst_soak.moc"
