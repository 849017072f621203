// How soon the engine shows a picture: from Decoder::Start to the first Paint on a complete
// file, and from a seek request to the first picture at the new place, each as the window
// sees it (Paint queued to this thread), through the painter surface's chain into a
// 1280x720 surface with sound into the default output.
// The anchor, measured in the same run: the ffmpeg tool's time from its launch to its first
// decoded picture of the MP4 the kivo file was packed from (one decoding thread, as ours,
// and the same scaling), from the start and after -ss at the same seek targets. Its process
// start is included; `ffmpeg -version` alone shows about how much of it that is.
//   engine_bench FILE.kivo FILE.mp4 [runs]
// Prints the device's format, the medians (with the extremes) of all, and our medians over the
// tool's, as they stand and with the tool's process start taken off.

#include "app/Configs.h"
#include "playback/Decoder.h"
#include "playback/MediaItem.h"
#include "playback/Player.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Print(const char* what, const std::vector<double>& ms) {
  std::printf("%s: median %.1f ms (min %.1f, max %.1f) over %zu runs\n", what, Median(ms),
              *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
              ms.size());
}

// Milliseconds from the ffmpeg tool's launch with args to the first bytes on its standard
// output (-1 when none came within 10 s or it failed).
double Tool(const QStringList& args) {
  QProcess p;
  QElapsedTimer t;
  t.start();
  p.start("ffmpeg", args);
  if (!p.waitForReadyRead(10000)) {
    p.kill();
    p.waitForFinished();
    return -1;
  }
  const double ms = t.nsecsElapsed() / 1e6;
  p.waitForFinished();
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? ms : -1;
}

// The tool's first picture of mp4, from second when it is not negative. -noaccurate_seek shows
// the seek point's picture, as our seek does, instead of decoding on to the exact second.
double ToolPicture(const QString& mp4, int second) {
  QStringList args = {"-v", "error", "-nostdin", "-threads", "1"};
  if (second >= 0) args << "-ss" << QString::number(second) << "-noaccurate_seek";
  args << "-i" << mp4 << "-map"
       << "0:v:0"
       << "-frames:v"
       << "1"
       << "-vf"
       << "scale=1280:720:flags=bicubic,format=rgb32"
       << "-f"
       << "rawvideo"
       << "-";
  return Tool(args);
}

// The decoder on its own thread, as the window runs it.
class Bench {
public:
  explicit Bench(const QString& file) {
    item.id = QByteArray(12, '\0');
    item.size[0] = QFileInfo(file).size();
    QFile::link(QFileInfo(file).absoluteFilePath(),
                course.filePath(MediaItem::File(item.Name(false))));
    decoder.folder = QDir(course.path());
    decoder.Size(1280, 720);
    decoder.moveToThread(&thread);
    thread.start(QThread::TimeCriticalPriority);
    QObject::connect(&decoder, &Decoder::Paint, &gui, [this](AVFrame* f) {
      if (want && want(f)) {
        at = clock.nsecsElapsed();
        want = nullptr;
        loop.quit();
      }
      av_frame_free(&f);
    });
    QObject::connect(&decoder, &Decoder::Error, &gui, [](int code, int sub, const QString&) {
      std::fprintf(stderr, "engine_bench: playback error %d/%d\n", code, sub);
      std::exit(1);
    });
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    clock.start();
  }

  ~Bench() {
    Stop();
    thread.quit();
    thread.wait();
  }

  // Milliseconds from now until a painted frame satisfies done (-1 after 10 s).
  double Until(const std::function<bool(AVFrame*)>& done, const std::function<void()>& act) {
    want = done;
    at = -1;
    const qint64 t0 = clock.nsecsElapsed();
    act();
    if (want) Run(10000);
    want = nullptr;
    return at < 0 ? -1 : (at - t0) / 1e6;
  }

  double Start() {
    return Until([](AVFrame*) { return true; }, [this] { decoder.Start(item, 0, CONFS->vgpu); });
  }

  // The seek as the window makes it: the request, then the presentation queue flushed.
  double Seek(int second) {
    const int64_t target = int64_t(second) * 1000000;
    return Until([=](AVFrame* f) { return std::llabs(f->pts - target) < 3000000; },
                 [=] {
                   if (!decoder.SeekTo(second, 0)) std::fprintf(stderr, "seek refused\n");
                   decoder.player->Flush();
                 });
  }

  void Stop() {
    decoder.Stop();
    while (decoder.Pending() > 0) {
      QCoreApplication::processEvents();
      QThread::msleep(2);
    }
    decoder.player->wait();
    QCoreApplication::sendPostedEvents(&gui);
  }

  // Lets the playback run for a while (pictures are freed meanwhile).
  void Play(int ms) { Run(ms); }

  // This thread's events for at most ms (a wanted picture ends it earlier).
  void Run(int ms) {
    timer.start(ms);
    loop.exec();
    timer.stop();
  }

  QTemporaryDir course;
  MediaItem item;
  Decoder decoder;
  QThread thread;
  QObject gui;
  QEventLoop loop;
  QTimer timer;
  QElapsedTimer clock;
  std::function<bool(AVFrame*)> want;
  qint64 at = -1;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: engine_bench FILE.kivo FILE.mp4 [runs]\n");
    return 1;
  }
  const QString mp4 = QString::fromLocal8Bit(argv[2]);
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 21;
  qRegisterMetaType<AVFrame*>("AVFrame*");
  Configs settings;  // the defaults, in memory
  settings.pcont = false;
  CONFS = &settings;
  std::vector<double> starts, seeks, toolStarts, toolSeeks, launches;
  std::vector<int> targets;
  {
    Bench b(QString::fromLocal8Bit(argv[1]));
    for (int i = 0; i < runs; ++i) {
      const double ms = b.Start();
      if (ms < 0) return std::fprintf(stderr, "engine_bench: no picture after a start\n"), 1;
      starts.push_back(ms);
      if (i == 0)
        std::printf("device: %d Hz, %d channels, %d bits\n", b.decoder.player->format.sampleRate(),
                    b.decoder.player->format.channelCount(), b.decoder.player->format.sampleSize());
      b.Play(200);
      b.Stop();
      // The tool between our starts, while our engine is stopped.
      const double tool = ToolPicture(mp4, -1);
      const double launch = Tool({"-version"});
      if (tool < 0 || launch < 0)
        return std::fprintf(stderr, "engine_bench: the ffmpeg tool showed no picture\n"), 1;
      toolStarts.push_back(tool);
      launches.push_back(launch);
    }
    b.Start();
    b.Play(500);
    const int duration = b.decoder.duration;
    // Targets spread over the file, each far from the last, never near the end: a file too
    // short to hold such targets would never end the search.
    if (duration < 41)
      return std::fprintf(stderr, "engine_bench: the file must last at least 41 s\n"), 1;
    unsigned x = 7;
    int last = 0;
    for (int i = 0; i < runs; ++i) {
      int second;
      do {
        x = x * 1103515245u + 12345u;
        second = 5 + int((x >> 8) % unsigned(std::max(1, duration - 20)));
      } while (std::abs(second - last) < 10);
      last = second;
      const double ms = b.Seek(second);
      if (ms < 0) return std::fprintf(stderr, "engine_bench: no picture after a seek\n"), 1;
      seeks.push_back(ms);
      targets.push_back(second);
      b.Play(300);
    }
  }
  // The tool's seeks once our engine has stopped, so that the two never share the cores.
  for (int second : targets) {
    const double tool = ToolPicture(mp4, second);
    if (tool < 0)
      return std::fprintf(stderr, "engine_bench: the ffmpeg tool showed no picture after -ss\n"), 1;
    toolSeeks.push_back(tool);
  }
  CONFS = nullptr;
  Print("ffmpeg tool's process start (to the first output of -version)", launches);
  const double launch = Median(launches);
  auto anchor = [&](const char* what, const std::vector<double>& ours, const char* tool,
                    const std::vector<double>& theirs) {
    Print(what, ours);
    Print(tool, theirs);
    const double o = Median(ours), t = Median(theirs);
    std::printf("  ratio ours / tool: %.2f", o / t);
    if (t > launch)
      std::printf(" (%.2f with the tool's process start taken off)", o / (t - launch));
    std::printf("\n");
  };
  anchor("start to first picture", starts, "  ffmpeg tool, same file", toolStarts);
  anchor("seek to first new picture", seeks, "  ffmpeg tool, -ss at the same targets", toolSeeks);
  return 0;
}
