#include "Play.h"

#include "app/Configs.h"
#include "library/WMedia.h"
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

#include <cstdio>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/frame.h>
}

const char* const Play::kHelp =
    "usage: kivo play FILE [--seconds N] [--tempo X] [--volume V] [--seek S[:MODE]]\n"
    "                      [--size WxH]\n"
    "\n"
    "Plays a complete kivo file through the player's engine without a window: sound to the\n"
    "default audio output, pictures through the painter surface's scaling and conversion.\n"
    "\n"
    "  --seconds N    stop once the playback reaches N seconds past where it began\n"
    "  --tempo X      speed, 0.5 to 100 (the pitch is kept; pictures are dropped above 1)\n"
    "  --volume V     volume factor, 0 to 10\n"
    "  --seek S       begin at second S; MODE 0 nearest seek point (default), 1 backward,\n"
    "                 16 forward\n"
    "  --size WxH     surface size in pixels (default 0x0: the picture's own size); the\n"
    "                 picture is scaled to fit it, keeping its aspect ratio\n"
    "\n"
    "Output, one line per second of media as the decoder enters it, then one at the end:\n"
    "  second=S frames=N        N: pictures painted so far\n"
    "  end frames=N seconds=M   M: seconds of media played (the second= lines)\n"
    "Errors: one line on standard error (the engine's error code/sub-code), exit status 1.\n"
    "FILE is opened for reading and writing, as the player opens its cache files; nothing\n"
    "is written to it.\n";

namespace {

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
  if (!ok || !(v >= lo && v <= hi)) return false;
  value = v;
  return true;
}

void Line(const char* format, int a, int b) {
  std::printf(format, a, b);
  std::fflush(stdout);
}

}  // namespace

QString Play::Parse(const QStringList& args, Options& o) {
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (!a.startsWith("--")) {
      if (!o.file.isEmpty()) return "one FILE only";
      o.file = a;
      continue;
    }
    if (i + 1 == args.size()) return a + " needs a value";
    const QString v = args[++i];
    if (a == "--seconds") {
      if (!Int(v, 1, 1 << 30, o.seconds)) return "--seconds: a whole number of seconds, 1 or more";
    } else if (a == "--tempo") {
      if (!Real(v, 0.5, 100, o.tempo)) return "--tempo: a number from 0.5 to 100";
    } else if (a == "--volume") {
      if (!Real(v, 0, 10, o.volume)) return "--volume: a number from 0 to 10";
    } else if (a == "--seek") {
      const QStringList p = v.split(':');
      if (p.size() > 2 || !Int(p[0], 0, 1 << 30, o.seek) ||
          (p.size() == 2 &&
           (!Int(p[1], 0, 16, o.mode) || (o.mode != 0 && o.mode != 1 && o.mode != 16))))
        return "--seek: S or S:MODE, S whole seconds, MODE 0, 1 or 16";
    } else if (a == "--size") {
      const QStringList p = v.split('x');
      if (p.size() != 2 || !Int(p[0], 0, 16384, o.width) || !Int(p[1], 0, 16384, o.height))
        return "--size: WxH, each 0 to 16384";
    } else {
      return "unknown option " + a;
    }
  }
  if (o.file.isEmpty()) return "FILE is missing";
  return {};
}

int Play::Run(const Options& o) {
  auto fail = [&](const QString& why) {
    std::fflush(stdout);
    std::fprintf(stderr, "kivo: %s: %s\n", qPrintable(o.file), qPrintable(why));
    return 1;
  };
  const QFileInfo in(o.file);
  if (!in.isFile()) return fail("no such file");

  // The file as the complete cache file of a content: a link in a private course folder.
  QTemporaryDir course;
  if (!course.isValid()) return fail("cannot make a temporary folder: " + course.errorString());
  MediaItem item;
  item.id = QByteArray(12, '\0');
  item.size[0] = in.size();
  const QString link = course.filePath(MediaItem::File(item.Name(false)));
  if (!QFile::link(in.absoluteFilePath(), link)) return fail("cannot link it into " + link);

  // The default settings, in memory only: the user's database is never opened.
  Configs settings;
  settings.pcont = false;
  CONFS = &settings;

  qRegisterMetaType<AVFrame*>("AVFrame*");
  int status = 0;
  {
    Decoder decoder;
    QThread thread;
    decoder.moveToThread(&thread);
    thread.start(QThread::TimeCriticalPriority);
    decoder.folder = QDir(course.path());
    decoder.Size(o.width, o.height);
    decoder.Tempo(o.tempo);
    decoder.Volume(o.volume);

    QObject receiver;  // the GUI thread's end of the queued signals, as in the window
    QEventLoop loop;
    int painted = 0;
    int first = -1;
    int seconds = 0;
    bool ended = false;
    auto finish = [&](int code) {
      if (ended) return;
      ended = true;
      loop.exit(code);
    };

    // Runs on the decoder thread before the first packet is read, so the playback begins
    // at the seek target.
    QObject::connect(
        &decoder, &Decoder::Started, &decoder,
        [&](WMedia*, int, int) {
          if (o.seek >= 0) decoder.SeekTo(o.seek, o.mode);
        },
        Qt::DirectConnection);
    QObject::connect(&decoder, &Decoder::Paint, &receiver, [&](AVFrame* frame) {
      if (!ended) ++painted;
      av_frame_free(&frame);
    });
    QObject::connect(&decoder, &Decoder::Playing, &receiver, [&](int second, bool) {
      if (ended || second == -1) return;
      if (second == -2) {
        Line("end frames=%d seconds=%d\n", painted, seconds);
        // The player pauses at the end; what the device still holds plays out meanwhile.
        ended = true;
        QTimer::singleShot(300, &loop, [&] { loop.exit(0); });
        return;
      }
      if (first < 0) first = second;
      if (o.seconds > 0 && second >= first + o.seconds) {
        Line("end frames=%d seconds=%d\n", painted, seconds);
        finish(0);
        return;
      }
      ++seconds;
      Line("second=%d frames=%d\n", second, painted);
    });
    QObject::connect(&decoder, &Decoder::Error, &receiver,
                     [&](int code, int sub, const QString& text) {
                       if (ended) return;
                       QString why = QString("playback error %1/%2").arg(code).arg(sub);
                       if (sub < 0) {
                         char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
                         av_strerror(sub, buf, sizeof buf);
                         why += QString(" (%1)").arg(buf);
                       }
                       if (!text.isEmpty()) why += ": " + text;
                       fail(why);
                       finish(1);
                     });

    decoder.Start(nullptr, item);
    status = loop.exec();

    decoder.Stop();
    while (decoder.Pending() > 0) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::msleep(5);
    }
    thread.quit();
    thread.wait();
    decoder.player->wait();
    // Pictures still on their way are freed by their receiver.
    QCoreApplication::sendPostedEvents(&receiver);
  }
  CONFS = nullptr;
  return status;
}

int Play::Main(int argc, char** argv) {
  // The audio stack's notices would break the one-line error contract; the engine's errors
  // say what went wrong.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
      std::fprintf(stderr, "kivo: %s\n", qPrintable(text));
  });
  QStringList args;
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
  return Run(o);
}
