// How soon a media shows its first picture when none of it is cached: from Decoder::Start on
// an empty course folder to the first Paint (queued to this thread, as the window sees it),
// the file coming from the stand-in (its own thread, this process) throttled to a link rate.
// The engine waits for "pcache" MiB ahead of where it reads before it decodes, so the time to
// fetch those bytes is the floor it is held to. With "pcache" 1 it is also set beside the time
// to fetch the file up to its second seek point (header, index and the whole first GOP): the
// floor of any player that waits for a key picture. The rounds alternate the two settings.
//   stream_bench FILE.kivo [rounds] [bytes per second]   (defaults: 5 rounds, 2,000,000 B/s)
// Prints each round, then
//   stream_start: T / (1.1 x pcache MiB / rate + 0.2 s), pcache as set by default (goal at most 1)
//   stream_start_gop: T with pcache 1 / the first GOP's fetch time (no goal)
// The run fails when a start shows no picture within a minute or reports an error.

#include "BuildConfig.h"
#include "Content.h"
#include "Service.h"
#include "app/Configs.h"
#include "playback/Decoder.h"
#include "playback/Downloader.h"
#include "playback/FileSource.h"
#include "playback/Kivo.h"
#include "playback/MediaItem.h"
#include "playback/Player.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

const QByteArray kLid = QByteArray::fromHex("0123456789abcdef01234567");
const QByteArray kCid = QByteArray::fromHex("89abcdef0123456789abcdef");
const QByteArray kId = QByteArray::fromHex("d0d1d2d3d4d5d6d7d8d9dadb");
const QByteArray kKey = "bench";

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Bytes from the file's start to its second seek point (the whole file when it has one).
qint64 FirstGop(const QString& path) {
  FileSource src;
  if (src.Open(path.toStdString()) < 0) return -1;
  Kivo kivo(&src);
  if (kivo.Open() < 0) return -1;
  const std::vector<uint32_t>& keys = kivo.Keys();
  if (keys.size() < 2) return QFileInfo(path).size();
  return kivo.Order()[keys[1]].pos;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: stream_bench FILE.kivo [rounds] [bytes per second]\n");
    return 1;
  }
  const QString file = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const qint64 rate = argc > 3 ? std::max(1LL, std::atoll(argv[3])) : 2000000;
  qRegisterMetaType<AVFrame*>("AVFrame*");
  Configs settings;  // the defaults, in memory
  settings.pcont = false;  // no database: every start is from the beginning
  CONFS = &settings;
  const int pcache = settings.pcache;
  const qint64 gop = FirstGop(file);
  if (gop <= 0) {
    std::fprintf(stderr, "stream_bench: %s is not a kivo file\n", qPrintable(file));
    return 1;
  }

  QTemporaryDir root, certs;
  svc::Service service(root.path(), certs.path());
  if (!service.Start()) {
    std::fprintf(stderr, "stream_bench: the stand-in did not start: %s\n",
                 qPrintable(service.Error()));
    return 1;
  }
  service.Store().AddEnrolment(kLid, kKey);
  service.Store().AddMediaFile(kLid, kCid, kId, false, file, {0, 1});
  svc::Fault slow;
  slow.throttle = rate;
  service.AddFault("dl*", "*", slow);
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  ssl.addCaCertificates({service.Ca()});
  QSslConfiguration::setDefaultConfiguration(ssl);
  QNetworkProxy::setApplicationProxy(service.Proxy());

  const QString md5 = QCryptographicHash::hash(kKey, QCryptographicHash::Md5).toHex();
  Decoder decoder;
  decoder.downloader->Base("." ORVANE_CONTENT_DOMAIN "/" + kLid.toHex() + "/" + md5 + "/" +
                           kCid.toHex() + "/");
  decoder.Size(1280, 720);
  MediaItem item;
  item.id = kId;
  item.size[0] = QFileInfo(file).size();
  item.cdn[0] = 1;
  QThread thread;
  decoder.moveToThread(&thread);
  thread.start(QThread::TimeCriticalPriority);

  QObject gui;
  QEventLoop loop;
  QElapsedTimer clock;
  qint64 painted = -1;
  QObject::connect(&decoder, &Decoder::Paint, &gui, [&](AVFrame* f) {
    if (painted < 0) {
      painted = clock.nsecsElapsed();
      loop.quit();
    }
    av_frame_free(&f);
  });
  QObject::connect(&decoder, &Decoder::Error, &gui, [](int code, int sub, const QString&) {
    std::fprintf(stderr, "stream_bench: playback error %d/%d\n", code, sub);
    std::exit(1);
  });
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);

  // Seconds from Start on an empty folder to the first picture, with pcache MiB ahead.
  auto once = [&](int ahead) {
    QTemporaryDir course;
    decoder.folder = QDir(course.path());
    settings.pcache = ahead;
    painted = -1;
    clock.start();
    decoder.Start(item, 0, CONFS->vgpu);
    limit.start(60000);
    loop.exec();
    limit.stop();
    decoder.Stop();
    while (decoder.Pending() > 0) {
      QCoreApplication::processEvents();
      QThread::msleep(2);
    }
    decoder.player->wait();
    QCoreApplication::sendPostedEvents(&gui);
    return painted < 0 ? -1.0 : painted / 1e9;
  };

  std::printf("link %.2f MB/s, pcache %d MiB by default, first GOP %lld bytes\n", rate / 1e6,
              pcache, gop);
  std::vector<double> byDefault, one;
  for (int r = 0; r < rounds; ++r) {
    const bool oneFirst = r % 2;
    double a = 0, b = 0;
    if (oneFirst) {
      b = once(1);
      a = once(pcache);
    } else {
      a = once(pcache);
      b = once(1);
    }
    if (a < 0 || b < 0) {
      std::fprintf(stderr, "stream_bench: a start showed no picture within a minute\n");
      return 1;
    }
    byDefault.push_back(a);
    one.push_back(b);
    std::printf("round %d: pcache %d %.3f s, pcache 1 %.3f s\n", r + 1, pcache, a, b);
  }
  thread.quit();
  thread.wait();

  const double floor = 1.1 * pcache * 1048576.0 / double(rate) + 0.2;
  const double gopTime = double(gop) / double(rate);
  const auto spread = [](const std::vector<double>& v) {
    return std::make_pair(*std::min_element(v.begin(), v.end()),
                          *std::max_element(v.begin(), v.end()));
  };
  const auto [lo, hi] = spread(byDefault);
  const auto [lo1, hi1] = spread(one);
  std::printf("stream_start: %.2f (goal at most 1; %.3f s, rounds %.3f to %.3f, against %.3f s)\n",
              Median(byDefault) / floor, Median(byDefault), lo, hi, floor);
  std::printf("stream_start_gop: %.2f (no goal; pcache 1 %.3f s, rounds %.3f to %.3f, against"
              " %.3f s to fetch the first GOP)\n",
              Median(one) / gopTime, Median(one), lo1, hi1, gopTime);
  return 0;
}
