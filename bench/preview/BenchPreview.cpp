// The seek bar's previews, measured beside what they cannot beat:
//   latency  from the pointer's move over a real seek bar (its event) to the preview showing the
//            new picture, for every seek point of the file, each time not yet held; beside it
//            the decoder's own time for the same key picture alone (the packet sent, the picture
//            received), on a thread of the same low priority. Interleaved key by key, with a
//            person's pause of a second between hovers (Pause): the goal is the time to the
//            first picture where the pointer comes to rest, while a pointer that never rests is
//            held to the worker's CPU budget (Preview::Share), which the cpu runs measure.
//   cpu      CPU seconds per media second of a real-time playback into the audio output, with
//            previews asked for 10 times a second and without, in turn:
//              without  no previews;
//              every    every request another seek point, the held pictures dropped after each
//                       sweep over them: every request decodes (the worst case);
//              glide    the pointer gliding over the bar one second per request, back and forth,
//                       with the pictures held as the window holds them.
//   preview_bench FILE.kivo latency ROUNDS
//   preview_bench FILE.kivo cpu SECONDS
// Prints one line per round: "latency <median shown ms> <median decode ms> <keys>" or
// "cpu <without|every|glide> <CPU s> <media s> <pictures answered>".

#include "app/Configs.h"
#include "platform/Background.h"
#include "playback/Decoder.h"
#include "playback/FileSource.h"
#include "playback/Kivo.h"
#include "playback/MediaItem.h"
#include "playback/Player.h"
#include "previews/Preview.h"
#include "previews/Previews.h"
#include "previews/WPreview.h"
#include "window/WFoot.h"
#include "window/WSlider.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace {

// Between two hovers: a person looks at a picture before the pointer moves on.
constexpr int Pause = 1000;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Cpu() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The decoder's own work for one key picture, as the worker asks it: one thread, no deblocking,
// the packet alone and then the end of the stream. On a thread of its own that lives as long
// as the worker's, at the same low priority: the scheduler treats the two alike.
class Plain {
public:
  explicit Plain(const QString& file) {
    src.Open(file.toStdString());
    kivo = std::make_unique<Kivo>(&src);
    if (kivo->Open() < 0 || kivo->Streams() < 2) return;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, kivo->Info(1).par);
    ctx->thread_count = 1;
    ctx->skip_loop_filter = AVDISCARD_ALL;
    avcodec_open2(ctx, codec, nullptr);
    pkt = av_packet_alloc();
    frame = av_frame_alloc();
    home.moveToThread(&thread);
    thread.start(QThread::LowestPriority);
    QMetaObject::invokeMethod(&home, [] { Background(); }, Qt::BlockingQueuedConnection);
  }
  ~Plain() {
    thread.quit();
    thread.wait();
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
  }
  bool Ok() const { return ctx && pkt && frame; }

  // Milliseconds for the key picture at file-order position key (the read not counted).
  double Decode(uint32_t key) {
    double ms = -1;
    QMetaObject::invokeMethod(&home, [&] {
      kivo->SetNext(int32_t(key));
      if (kivo->Read(pkt) < 0) return;
      QElapsedTimer t;
      t.start();
      const bool ok = avcodec_send_packet(ctx, pkt) >= 0 && avcodec_send_packet(ctx, nullptr) >= 0 &&
                      avcodec_receive_frame(ctx, frame) >= 0;
      if (ok) ms = t.nsecsElapsed() / 1e6;
      av_frame_unref(frame);
      av_packet_unref(pkt);
      avcodec_flush_buffers(ctx);
    }, Qt::BlockingQueuedConnection);
    return ms;
  }

  std::unique_ptr<Kivo> kivo;

private:
  FileSource src;
  AVCodecContext* ctx = nullptr;
  AVPacket* pkt = nullptr;
  AVFrame* frame = nullptr;
  QThread thread;
  QObject home;
};

int Latency(const QString& file, int rounds) {
  Plain plain(file);
  if (!plain.Ok()) return std::fprintf(stderr, "preview_bench: no video in %s\n", qPrintable(file)), 1;
  const Kivo& kivo = *plain.kivo;
  const int seconds = int(kivo.Duration() / 1000000);
  const std::atomic<qint64> written{QFileInfo(file).size()};

  // The foot bar in a player-sized area, as the window lays it out.
  QWidget area;
  area.resize(1280, 720);
  auto* foot = new WFoot(&area);
  foot->setFixedWidth(1280);
  foot->move(0, 720 - foot->height());
  WSlider* seek = foot->seek;
  seek->setMaximum(seconds);
  seek->fraction = 1;
  Previews previews(foot, &area, nullptr);
  area.show();
  QCoreApplication::processEvents();

  // For each seek point, the pointer column whose second shows it.
  std::vector<std::pair<uint32_t, int>> targets;
  for (uint32_t key : kivo.Keys()) {
    for (int x = 0; x < seek->width(); ++x)
      if (Preview::Key(kivo, Previews::Second(seek, x)) == int(key)) {
        targets.push_back({key, x});
        break;
      }
  }
  if (targets.size() < 2) return std::fprintf(stderr, "preview_bench: too few seek points\n"), 1;

  QElapsedTimer clock;
  clock.start();
  qint64 shown = -1;
  QEventLoop loop;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  QObject::connect(previews.worker, &Preview::Shown, &loop, [&](int, int, const QImage& p) {
    if (p.isNull()) return;
    shown = clock.nsecsElapsed();
    loop.quit();
  });
  for (int r = 0; r < rounds; ++r) {
    previews.Media(file, &written, true);  // nothing held
    std::vector<double> show, decode;
    for (const auto& [key, x] : targets) {
      decode.push_back(plain.Decode(key));
      Wait(Pause);
      QMouseEvent move(QEvent::MouseMove, QPointF(x, seek->height() / 2), Qt::NoButton,
                       Qt::NoButton, Qt::NoModifier);
      shown = -1;
      const qint64 t0 = clock.nsecsElapsed();
      QCoreApplication::sendEvent(seek, &move);
      limit.start(5000);
      if (shown < 0) loop.exec();
      limit.stop();
      if (shown < 0 || previews.view->picture->isHidden())
        return std::fprintf(stderr, "preview_bench: no picture for seek point %u\n", key), 1;
      show.push_back((shown - t0) / 1e6);
      QCoreApplication::sendPostedEvents();
    }
    std::printf("latency %.2f %.2f %zu\n", Median(show), Median(decode), targets.size());
    std::fflush(stdout);
  }
  previews.Stop();
  return 0;
}

int Playback(const QString& file, int seconds) {
  Configs settings;
  settings.pcont = false;
  CONFS = &settings;
  QTemporaryDir course;
  MediaItem item;
  item.id = QByteArray(12, '\0');
  item.size[0] = QFileInfo(file).size();
  QFile::link(QFileInfo(file).absoluteFilePath(), course.filePath(MediaItem::File(item.Name(false))));
  FileSource src;
  src.Open(file.toStdString());
  Kivo kivo(&src);
  if (kivo.Open() < 0) return std::fprintf(stderr, "preview_bench: cannot read %s\n", qPrintable(file)), 1;
  const int duration = int(kivo.Duration() / 1000000);
  std::vector<int> every;  // one second per seek point, in order
  for (uint32_t key : kivo.Keys()) every.push_back(int((kivo.Order()[key].ts + 999999) / 1000000));
  std::vector<int> glide;  // every second, there and back
  for (int s = 0; s < duration; ++s) glide.push_back(s);
  for (int s = duration - 2; s > 0; --s) glide.push_back(s);

  const std::atomic<qint64> written{item.size[0]};
  for (const char* kind : {"without", "every", "glide"}) {
    const std::string mode = kind;
    Decoder decoder;
    QThread thread;
    decoder.folder = QDir(course.path());
    decoder.Size(1280, 720);
    decoder.moveToThread(&thread);
    thread.start(QThread::TimeCriticalPriority);
    QObject::connect(&decoder, &Decoder::Paint, &decoder, [](AVFrame* f) { av_frame_free(&f); },
                     Qt::DirectConnection);
    QThread pthread;
    Preview preview;
    preview.moveToThread(&pthread);
    pthread.start(QThread::LowestPriority);
    int answered = 0;
    QObject::connect(&preview, &Preview::Shown, &decoder, [&](int, int, const QImage& p) {
      answered += !p.isNull();
    }, Qt::QueuedConnection);
    preview.Media(file, &written);

    decoder.Start(item, 0, CONFS->vgpu);
    QElapsedTimer t;
    t.start();
    while (!decoder.Opened() && t.elapsed() < 10000) Wait(10);
    Wait(500);
    const qint64 samples0 = decoder.player->samples;
    const double cpu0 = Cpu();
    QTimer ask;
    size_t next = 0;
    const std::vector<int>& sweep = mode == "every" ? every : glide;
    QObject::connect(&ask, &QTimer::timeout, [&] {
      if (next == sweep.size()) {
        next = 0;
        if (mode == "every") preview.Media(file, &written);  // the held pictures dropped
      }
      preview.Ask(sweep[next++]);
    });
    if (mode != "without") ask.start(100);
    Wait(std::min(seconds, duration - 2) * 1000);
    ask.stop();
    const double cpu = Cpu() - cpu0;
    const double media =
        double(decoder.player->samples - samples0) / std::max(1, decoder.player->format.sampleRate());
    decoder.Stop();
    while (decoder.Pending() > 0) Wait(5);
    decoder.player->wait();
    preview.Stop();
    Wait(100);
    pthread.quit();
    pthread.wait();
    thread.quit();
    thread.wait();
    std::printf("cpu %s %.3f %.3f %d\n", kind, cpu, media, answered);
    std::fflush(stdout);
  }
  CONFS = nullptr;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: preview_bench FILE.kivo latency ROUNDS | cpu SECONDS\n");
    return 1;
  }
  qRegisterMetaType<AVFrame*>("AVFrame*");
  const QString file = QString::fromLocal8Bit(argv[1]);
  const QString what = QString::fromLatin1(argv[2]);
  const int n = std::max(1, std::atoi(argv[3]));
  if (what == "latency") return Latency(file, n);
  if (what == "cpu") return Playback(file, n);
  std::fprintf(stderr, "preview_bench: unknown measurement %s\n", argv[2]);
  return 1;
}
