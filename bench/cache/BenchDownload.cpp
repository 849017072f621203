// The on-demand download (Downloader into a cache file) against curl, both fetching the same
// file from the stand-in as a separate process, over loopback. The rounds alternate which side
// goes first, and each round checks both downloads against the source by SHA-256.
#include "BuildConfig.h"
#include "Content.h"
#include "app/Configs.h"
#include "playback/Decoder.h"
#include "playback/Downloader.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkProxy>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QByteArray kLid = QByteArray::fromHex("0123456789abcdef01234567");
const QByteArray kCid = QByteArray::fromHex("89abcdef0123456789abcdef");
const QByteArray kId = QByteArray::fromHex("c0c1c2c3c4c5c6c7c8c9cacb");
const QByteArray kKey = "bench";

double Cpu(int who) {
  rusage u{};
  getrusage(who, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec +
         u.ru_stime.tv_usec / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Run {
  double seconds, cpu;
};

QByteArray Sha256(const QString& path) {
  QFile f(path);
  QCryptographicHash h(QCryptographicHash::Sha256);
  if (!f.open(QIODevice::ReadOnly) || !h.addData(&f)) return {};
  return h.result();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const qint64 mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 512;
  const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 5;
  const qint64 size = mib * 1048576;
  QTemporaryDir dir;

  std::printf("bench: making a %lld MiB file\n", mib);
  QString source = dir.filePath("source.kivo");
  {
    QFile f(source);
    f.open(QIODevice::WriteOnly);
    QByteArray block(1048576, Qt::Uninitialized);
    QRandomGenerator gen(3);
    for (qint64 i = 0; i < mib; ++i) {
      gen.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
      f.write(block);
    }
  }
  const QByteArray digest = Sha256(source);
  svc::Content content(dir.filePath("root"));
  content.AddEnrolment(kLid, kKey);
  content.AddMediaFile(kLid, kCid, kId, false, source, {0, 1});

  QProcess service;
  service.start(SERVICE, {dir.filePath("root"), "0", dir.filePath("certs")});
  if (!service.waitForReadyRead(30000)) {
    std::fprintf(stderr, "bench: the stand-in did not start\n");
    return 1;
  }
  const QString proxy = QString(service.readLine()).trimmed().section(' ', 1);
  const quint16 port = quint16(proxy.section(':', 1).toUInt());
  QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", port));

  CONFS = new Configs;
  const QString md5 = QCryptographicHash::hash(kKey, QCryptographicHash::Md5).toHex();
  const QString base =
      "." ORVANE_CONTENT_DOMAIN "/" + kLid.toHex() + "/" + md5 + "/" + kCid.toHex() + "/";
  const QString url = "http://dl0" + base + kId.toHex() + ".kivo?bytes=0&r=0&f=3&v=33";

  Decoder decoder;
  decoder.downloader->Base(base);
  MediaItem item;
  item.id = kId;
  item.size[0] = size;
  item.cdn[0] = 1;

  std::vector<Run> ours, curl;
  // One side's download into the round's folder: its time and CPU seconds are kept, and the
  // answer says whether its bytes are the source's (SHA-256).
  auto oursOnce = [&](const QTemporaryDir& folder) {
    decoder.folder = QDir(folder.path());
    decoder.stop.Claim(decoder.stop.Issue());
    QElapsedTimer t;
    const double cpu = Cpu(RUSAGE_SELF);
    t.start();
    decoder.Open(item);
    while (decoder.downloader->running) QThread::msleep(5);
    ours.push_back({t.nsecsElapsed() / 1e9, Cpu(RUSAGE_SELF) - cpu});
    decoder.stop.Set();
    decoder.Close();
    return Sha256(folder.filePath(MediaItem::File(item.Name(false)))) == digest;
  };
  auto curlOnce = [&](const QTemporaryDir& folder) {
    QElapsedTimer t;
    const double cpu = Cpu(RUSAGE_CHILDREN);
    t.start();
    const int rc = QProcess::execute(
        "curl", {"-s", "-f", "-x", "http://" + proxy, "-o", folder.filePath("curl.kivo"), url});
    curl.push_back({t.nsecsElapsed() / 1e9, Cpu(RUSAGE_CHILDREN) - cpu});
    return rc == 0 && Sha256(folder.filePath("curl.kivo")) == digest;
  };

  for (int i = 0; i < runs; ++i) {
    QTemporaryDir folder;
    const bool curlFirst = i % 2;
    bool oursOk, curlOk;
    if (curlFirst) {
      curlOk = curlOnce(folder);
      oursOk = oursOnce(folder);
    } else {
      oursOk = oursOnce(folder);
      curlOk = curlOnce(folder);
    }
    if (!oursOk || !curlOk) {
      std::fprintf(stderr, "bench: %s\n",
                   !oursOk ? "our download is incomplete or differs from the source"
                           : "curl failed or its download differs from the source");
      service.terminate();
      service.waitForFinished();
      return 1;
    }
    std::printf("run %d (%s first): ours %.3f s, curl %.3f s\n", i + 1, curlFirst ? "curl" : "ours",
                ours.back().seconds, curl.back().seconds);
  }
  service.terminate();
  service.waitForFinished();

  auto pick = [](const std::vector<Run>& v, double Run::*field) {
    std::vector<double> x;
    for (const Run& r : v) x.push_back(r.*field);
    return Median(x);
  };
  const double gib = double(size) / (1 << 30);
  const double ourRate = mib / pick(ours, &Run::seconds),
               curlRate = mib / pick(curl, &Run::seconds);
  std::printf("download: %.0f MiB/s, %.2f CPU s/GiB (median of %d)\n", ourRate,
              pick(ours, &Run::cpu) / gib, runs);
  std::printf("curl:     %.0f MiB/s, %.2f CPU s/GiB (median of %d)\n", curlRate,
              pick(curl, &Run::cpu) / gib, runs);
  std::printf("ratio: %.2f of curl's throughput (goal at least 0.90)\n", ourRate / curlRate);
  return 0;
}
