/*
 * Plays one file through the engine and reduces the run to a set of counts. Main parses the
 * arguments, and Run links the file into a temporary folder under the name MediaItem gives, starts
 * a Decoder on its own thread and waits in an event loop. Direct connections handle start, seeks,
 * end and pictures on the thread that emits them, while errors are handled on the calling thread;
 * atomics carry the shared values across. Counts are read only after the worker threads have
 * stopped. A filled why with code 0 means nothing was played.
 */
#include "Play.h"

#include "app/Configs.h"
#include "playback/Decoder.h"
#include "playback/MediaItem.h"
#include "playback/Player.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/frame.h>
}

const char* const Play::kHelp =
    "usage: kivo play FILE [--speed S] [--volume V] [--seek SECONDS[:MODE]]... [--null]\n"
    "\n"
    "Plays a complete kivo file to its end through the player's engine without a window:\n"
    "sound to the default audio output, pictures through the painter surface's scaling and\n"
    "conversion into a 1280x720 surface.\n"
    "\n"
    "  --speed S      0.5 to 100 (the pitch is kept; pictures are dropped above 1)\n"
    "  --volume V     volume factor, 0 to 10\n"
    "  --seek SECONDS[:MODE]\n"
    "                 a seek to the whole second SECONDS; MODE 0 nearest seek point\n"
    "                 (default), 1 backward, 16 forward. The first seek is made before\n"
    "                 anything plays, each further one once the playback has moved on to\n"
    "                 another second after the previous seek landed; seeks still waiting\n"
    "                 when the media ends are not made.\n"
    "  --null         no audio device: decode and filter as fast as possible, the sound\n"
    "                 converted to 48000 Hz 16-bit and thrown away. Without a device\n"
    "                 nothing falls behind, so only the speed drops pictures, and each\n"
    "                 frame is released before the next is made: every run of the same\n"
    "                 file and options gives the same counts.\n"
    "\n"
    "Output, one line at the end:\n"
    "  video_frames=N painted=N audio_samples=N seconds=S error=CODE/SUB\n"
    "video_frames: video frames decoded (dropped ones included); painted: pictures\n"
    "released for painting; audio_samples: sample frames written to the output; seconds:\n"
    "their duration at the output's rate; error: the engine's error code and sub-code that\n"
    "ended the playback, 0/0 when it played to the end.\n"
    "\n"
    "Exit status 0 after a playback to the end; 1 after a playback error (the line, then\n"
    "the error explained on standard error) or when the arguments or FILE are unusable\n"
    "(only a line on standard error). FILE is opened for reading and writing, as the\n"
    "player opens its cache files; nothing is written to it.\n";

namespace {

// value is written only on success, so a refused argument leaves the default in place.
bool Int(const QString& text, int lo, int hi, int& value) {
  bool ok = false;
  int v = text.toInt(&ok);
  if (!ok || v < lo || v > hi) return false;
  value = v;
  return true;
}

bool Real(const QString& text, double lo, double hi, double& value) {
  bool ok = false;
  double v = text.toDouble(&ok);
  // Written as a negated range so that NaN, which fails both comparisons, is refused.
  if (!ok || !(v >= lo && v <= hi)) return false;
  value = v;
  return true;
}

// How long the device takes to play out what it holds: its 100 ms buffer and the FIFO.
constexpr int kTail = 300;

}  // namespace

QString Play::Parse(const QStringList& args, Options& o) {
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == "--null") {
      o.null = true;
      continue;
    }
    // A single dash does not make an option: -x is taken as the file name.
    if (!a.startsWith("--")) {
      if (!o.file.isEmpty()) return "one FILE only";
      o.file = a;
      continue;
    }
    if (i + 1 == args.size()) return a + " needs a value";
    const QString v = args[++i];
    if (a == "--speed") {
      if (!Real(v, 0.5, 100, o.speed)) return "--speed: a number from 0.5 to 100";
    } else if (a == "--volume") {
      if (!Real(v, 0, 10, o.volume)) return "--volume: a number from 0 to 10";
    } else if (a == "--seek") {
      const QStringList p = v.split(':');
      Seek s{0, 0};
      // The range test alone would let modes such as 5 through, hence the list. 90:1 gives second
      // 90 and mode 1; a bare 90 keeps mode 0.
      if (p.size() > 2 || !Int(p[0], 0, 1 << 30, s.second) ||
          (p.size() == 2 &&
           (!Int(p[1], 0, 16, s.mode) || (s.mode != 0 && s.mode != 1 && s.mode != 16))))
        return "--seek: SECONDS or SECONDS:MODE, whole seconds, MODE 0, 1 or 16";
      o.seeks << s;
    } else {
      return "unknown option " + a;
    }
  }
  if (o.file.isEmpty()) return "FILE is missing";
  return {};
}

Play::Result Play::Run(const Options& o, QString& why) {
  Result res;
  const QFileInfo in(o.file);
  if (!in.isFile()) {
    why = "no such file";
    return res;
  }
  // The file as the complete cache file of a content: a link in a private course folder.
  QTemporaryDir course;
  if (!course.isValid()) {
    why = "cannot make a temporary folder: " + course.errorString();
    return res;
  }
  MediaItem item;
  item.id = QByteArray(12, '\0');
  item.size[0] = in.size();
  const QString link = course.filePath(MediaItem::File(item.Name(false)));
  // The target must be absolute, because a relative link would be resolved from the temporary
  // folder.
  if (!QFile::link(in.absoluteFilePath(), link)) {
    why = "cannot link it into " + link;
    return res;
  }

  // The default settings, in memory only: the user's database is never opened.
  Configs settings;
  settings.pcont = false;
  CONFS = &settings;
  qRegisterMetaType<AVFrame*>("AVFrame*");
  {
    // This block ends before CONFS is cleared, so the decoder is gone while settings still exists.
    Decoder decoder;
    QThread thread;
    decoder.moveToThread(&thread);
    thread.start(QThread::TimeCriticalPriority);
    decoder.folder = QDir(course.path());
    decoder.Size(1280, 720);
    decoder.Tempo(o.speed);
    decoder.Volume(o.volume);
    decoder.player->nullOutput = o.null;

    QObject receiver;  // this thread's end of the queued signals
    QEventLoop loop;
    std::atomic<bool> ended{false};
    std::atomic<qint64> painted{0};
    std::atomic<qint64> decodedAtEnd{-1};
    std::atomic<int> rate{0};
    // Decoder thread only: the seeks are made there, in the playback's own order, so
    // a run without a device is the same every time.
    int next = 0;
    // The second where the last seek landed, or -1 while no landing is waiting for the playback to
    // move on.
    int landed = -1;
    auto seek = [&] {
      if (next == o.seeks.size()) return;
      // next moves on only when SeekTo accepts, so a refused seek stays first in line.
      if (decoder.SeekTo(o.seeks[next].second, o.seeks[next].mode)) {
        ++next;
        decoder.player->Flush();  // as the window does
      }
    };
    // The values this thread reads at the end pass through atomics: Qt's thread joins are
    // invisible to ThreadSanitizer.
    QObject::connect(
        &decoder, &Decoder::Started, &decoder,
        [&] {
          rate = decoder.player->format.sampleRate();
          seek();
        },
        Qt::DirectConnection);
    QObject::connect(
        &decoder, &Decoder::Playing, &decoder,
        [&](int second, bool afterSeek) {
          if (second == -2) {
            // The end and an error both claim ended by exchange, and whichever comes first decides
            // the result; a repeated end signal is ignored.
            if (ended.exchange(true)) return;
            // The rewind decodes the first pictures again; they are not part of the playback.
            decodedAtEnd = decoder.decoded.load();
            // The device plays out what it holds meanwhile.
            QMetaObject::invokeMethod(
                &receiver,
                [&] { QTimer::singleShot(o.null ? 0 : kTail, &loop, &QEventLoop::quit); },
                Qt::QueuedConnection);
          } else if (afterSeek) {
            landed = second;
          } else if (second >= 0 && landed >= 0 && second != landed) {
            // After a seek that landed at 30, reports of 30 change nothing; the first other
            // second, say 31, clears landed and starts the next seek.
            landed = -1;
            seek();
          }
        },
        Qt::DirectConnection);
    // Released pictures are counted where they are released; the rewound first picture
    // that waits at the end is not part of the playback.
    QObject::connect(
        &decoder, &Decoder::Paint, &decoder,
        [&](AVFrame* frame) {
          if (!ended) ++painted;
          // This handler is the frame's last owner, so pictures that are not counted must be freed
          // as well.
          av_frame_free(&frame);
        },
        Qt::DirectConnection);
    // With receiver as context this runs on the calling thread, so res and why need no atomics.
    QObject::connect(&decoder, &Decoder::Error, &receiver,
                     [&](int code, int sub, const QString& text) {
                       if (ended.exchange(true)) return;
                       res.code = code;
                       res.sub = sub;
                       why = QString("playback error %1/%2").arg(code).arg(sub);
                       // A negative sub-code is read as an FFmpeg error and gets its text.
                       if (sub < 0) {
                         char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
                         av_strerror(sub, buf, sizeof buf);
                         why += QString(" (%1)").arg(buf);
                       }
                       if (!text.isEmpty()) why += ": " + text;
                       loop.quit();
                     });

    // Comes after all connections so that no early signal is missed; calls queued for this thread
    // wait until the loop runs.
    decoder.Start(item, 0, CONFS->vgpu);
    loop.exec();

    decoder.Stop();
    // This thread keeps handling events meanwhile instead of blocking. The decoder's thread must
    // go on running until nothing is pending, so quit comes after.
    while (decoder.Pending() > 0) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::msleep(5);
    }
    thread.quit();
    thread.wait();
    decoder.player->wait();
    // Runs what is still queued for receiver while the captured locals exist; a late error finds
    // ended set and changes nothing.
    QCoreApplication::sendPostedEvents(&receiver);
    // decodedAtEnd stays -1 when an error ended the playback; the decoder's running count is used
    // then.
    res.videoFrames = decodedAtEnd >= 0 ? decodedAtEnd.load() : decoder.decoded.load();
    res.painted = painted;
    res.samples = decoder.player->samples;
    res.rate = rate;
  }
  CONFS = nullptr;
  return res;
}

// rate stays 0 if the playback never started, and the guard then prints 0.000; 96000 samples at
// 48000 Hz print 2.000.
QString Play::Line(const Result& r) {
  return QString::asprintf(
      "video_frames=%lld painted=%lld audio_samples=%lld seconds=%.3f "
      "error=%d/%d\n",
      static_cast<long long>(r.videoFrames), static_cast<long long>(r.painted),
      static_cast<long long>(r.samples), r.rate > 0 ? double(r.samples) / r.rate : 0.0, r.code,
      r.sub);
}

int Play::Main(int argc, char** argv) {
  // The audio stack's notices would break the one-line error contract; the engine's errors
  // say what went wrong.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
      std::fprintf(stderr, "kivo: %s\n", qPrintable(text));
  });
  QStringList args;
  // Starts at index 0: argv holds only the arguments after the command, without a program name.
  for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  if (args.contains("--help") || args.contains("-h")) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  Options o;
  QString why = Parse(args, o);
  if (!why.isEmpty()) {
    std::fprintf(stderr, "kivo: play: %s (kivo play --help)\n", qPrintable(why));
    return 1;
  }
  const Result r = Run(o, why);
  // Code 0 with a reason is a failure before playback, so no result line is printed.
  if (r.code == 0 && !why.isEmpty()) {
    std::fprintf(stderr, "kivo: %s: %s\n", qPrintable(o.file), qPrintable(why));
    return 1;
  }
  std::fputs(qPrintable(Line(r)), stdout);
  // Flushed so that the counts come out before the error text on the other stream.
  std::fflush(stdout);
  if (r.code == 0) return 0;
  std::fprintf(stderr, "kivo: %s: %s\n", qPrintable(o.file), qPrintable(why));
  return 1;
}
