// The on-demand download (Downloader into a cache file) and the download list's worker
// (SDownloader) against curl, all fetching the same file from the stand-in as a separate
// process, over loopback. The rounds rotate which side goes first, and each round checks every
// download against the source by SHA-256. Every side starts on a disk with nothing left to write
// back or free (a sync before each side, and after each round's files are removed), so that no
// side pays for what another's 512 MiB left to the disk, and on memory the guest holds (Recycle).
#include "BuildConfig.h"
#include "Content.h"
#include "app/Configs.h"
#include "downloads/SDownloader.h"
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

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <cstring>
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

// Touches and frees more memory than a download's page cache takes. Memory the kernel has
// given back to a virtual machine's host costs a fault on the host at its next use, and whichever
// side happened to get such pages would pay for it: freed just before a side, the pages it gets
// are ones the guest holds.
void Recycle(qint64 bytes) {
  void* p = mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return;
  std::memset(p, 1, size_t(bytes));
  munmap(p, size_t(bytes));
}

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
  const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 9;
  const qint64 size = mib * 1048576;
  QTemporaryDir dir;

  std::printf("bench: making a %lld MiB file\n", mib);
  QString source = dir.filePath("source.kivo");
  {
    // A kivo file (the downloaders keep only what opens as one): one audio packet of random
    // bytes per MiB, the first shorter by the header and index.
    QFile f(source);
    f.open(QIODevice::WriteOnly);
    QByteArray head("mp4s\0\0", 6);  // no video
    auto put = [&head](quint64 v, int bytes) {
      for (int s = 8 * (bytes - 1); s >= 0; s -= 8) head.append(char(quint8(v >> s)));
    };
    put(quint64(mib), 4);  // seconds
    put(quint64(mib), 4);  // audio packets
    put(8, 2);             // sample format
    put(0, 2);             // no decoder configuration
    put(2, 2);             // channels
    put(44100, 2);         // sample rate
    const qint64 first = 1048576 - (head.size() + 4 * mib);
    for (qint64 i = 0; i < mib; ++i) {
      head.append(char(0x30));  // an audio entry with a 3-byte size
      put(quint64(i ? 1048576 : first), 3);
    }
    f.write(head);
    QByteArray block(1048576, Qt::Uninitialized);
    QRandomGenerator gen(3);
    for (qint64 i = 0; i < mib; ++i) {
      gen.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
      f.write(block.constData(), i ? block.size() : first);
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

  SDownloader worker;
  const QString address = "http%1://dl%2" + base + kId.toHex() + ".kivo";

  std::vector<Run> ours, list, curl;
  auto Same = [&digest](const QString& path) { return Sha256(path) == digest; };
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
    return Same(folder.filePath(MediaItem::File(item.Name(false))));
  };
  auto listOnce = [&](const QTemporaryDir& folder) {
    const QString path = folder.filePath("list.kivo");
    QElapsedTimer t;
    const double cpu = Cpu(RUSAGE_SELF);
    t.start();
    worker.busy = true;
    worker.running = true;
    QMetaObject::invokeMethod(
        &worker, [&worker, &address, path, size] { worker.Start(1, address, path, size); },
        Qt::QueuedConnection);
    while (worker.busy) QThread::msleep(5);
    list.push_back({t.nsecsElapsed() / 1e9, Cpu(RUSAGE_SELF) - cpu});
    return Same(path);
  };
  auto curlOnce = [&](const QTemporaryDir& folder) {
    QElapsedTimer t;
    const double cpu = Cpu(RUSAGE_CHILDREN);
    t.start();
    const int rc = QProcess::execute(
        "curl", {"-s", "-f", "-x", "http://" + proxy, "-o", folder.filePath("curl.kivo"), url});
    curl.push_back({t.nsecsElapsed() / 1e9, Cpu(RUSAGE_CHILDREN) - cpu});
    return rc == 0 && Same(folder.filePath("curl.kivo"));
  };

  struct Side {
    const char* name;
    std::function<bool(const QTemporaryDir&)> once;
    const std::vector<Run>* runs;
  };
  const Side sides[3] = {{"ours", oursOnce, &ours}, {"list", listOnce, &list}, {"curl", curlOnce, &curl}};
  for (int i = 0; i < runs; ++i) {
    QTemporaryDir folder;
    QByteArray line = QByteArray("run ") + QByteArray::number(i + 1) + ":";
    for (int k = 0; k < 3; ++k) {
      const Side& side = sides[(i + k) % 3];
      ::sync();
      Recycle(size + size / 4);
      if (!side.once(folder)) {
        std::fprintf(stderr, "bench: the %s download is incomplete or differs from the source\n",
                     side.name);
        service.terminate();
        service.waitForFinished();
        return 1;
      }
      line += QByteArray(" ") + side.name + " " + QByteArray::number(side.runs->back().seconds, 'f', 3) + " s";
    }
    std::printf("%s\n", line.constData());
    // The round's files go before the next round, and the disk settles (their blocks freed).
    folder.remove();
    ::sync();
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
               listRate = mib / pick(list, &Run::seconds),
               curlRate = mib / pick(curl, &Run::seconds);
  std::printf("on demand: %.0f MiB/s, %.2f CPU s/GiB (median of %d)\n", ourRate,
              pick(ours, &Run::cpu) / gib, runs);
  std::printf("list:      %.0f MiB/s, %.2f CPU s/GiB (median of %d)\n", listRate,
              pick(list, &Run::cpu) / gib, runs);
  std::printf("curl:      %.0f MiB/s, %.2f CPU s/GiB (median of %d)\n", curlRate,
              pick(curl, &Run::cpu) / gib, runs);
  std::printf("download_ondemand: %.2f (goal at least 0.90; of curl's throughput)\n",
              ourRate / curlRate);
  std::printf("download_list: %.2f (goal at least 0.90; of curl's throughput)\n",
              listRate / curlRate);
  return 0;
}
