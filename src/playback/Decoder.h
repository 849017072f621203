#pragma once

#include "app/Configs.h"
#include "playback/Handover.h"
#include "playback/MediaItem.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QDir>
#include <QFile>
#include <mutex>
#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>

struct AVCodecContext;
struct AVFilterContext;
struct AVFilterGraph;
struct AVFrame;
struct AVPacket;
class Downloader;
class Kivo;
class Player;

// One playback at a time, on the decoder's own thread: opens the cache file and lets the
// downloader fill it, reads the kivo container through the blocking read, decodes and filters
// both streams and hands the frames to the presentation thread. The controller writes the control
// state below (value first, flag last) and the loop polls it once per turn.
class Decoder : public QObject {
  Q_OBJECT

public:
  Decoder();
  ~Decoder() override;

  // GUI thread: queue a playback of item from second resume (when it is playable), its
  // pictures made for the GPU surface (gpu) or the painter one. Returns the playback's serial,
  // which every report of it carries.
  int Start(const MediaItem& item, int resume, bool gpu);
  // GUI thread: end the playback (never reported as an error).
  void Stop();
  // GUI thread: requests to the running playback.
  bool SeekTo(int second, int mode);
  void Tempo(double value);
  void Volume(double value);
  void Size(int width, int height);
  // Starts queued and not finished.
  int Pending() const { return pending; }
  bool Opened() const { return opened; }

  // The playback itself (decoder thread).
  void START(int playback, const MediaItem& item, MediaConfs settings, int resume);

  // Cache layer: opens (creating it) the cache file of the chosen variant in the course folder
  // and lets the downloader fetch what it lacks; raises EX 11, 14 or 15.
  void Open(const MediaItem& item);
  // Stops the download and closes the cache file.
  void Close();
  // The container reader's byte source: blocks until enough of the file is there.
  // Returns the byte count, AVERROR_EOF or AVERROR(EAGAIN); raises EX.
  int Read(uint8_t* buf, int size);
  // The declared size for a size query; any other whence is an absolute position.
  qint64 Seek(qint64 offset, int whence);
  // Playable seconds so far; emits Downloading when the maximum grows. Any thread.
  int DlTimeEmit();
  // The container reader whose audio index maps downloaded bytes to seconds (null: none).
  void Input(Kivo* kivo);

  // Text of a command value: at most 6 significant digits, no trailing zeros.
  static QString Number(double value);
  // Where a playback begins: the resume second when it is already playable and at least 31 s
  // before the end, else 0.
  static int Resume(int playable, int duration, int resume);
  // The device format for a stream of `channels` channels, and the sample format name the
  // audio graph converts to.
  static QAudioFormat Output(QAudioFormat preferred, const MediaConfs& confs, int channels,
                             const char** sampleFormat);
  // The output device named by "adevice" among those of the "default" realm, else the default.
  static QAudioDeviceInfo Device(const QString& name);

  // Control state, written by the controller and polled by the loop once per turn.
  StopFlag stop;
  SeekRequest seek;
  bool Seeking() const { return seek.Pending(); }
  Latest<double> tempo{1.0};
  Latest<double> volume{1.0};
  Latest<int64_t> surface{0};  // the painter surface: width << 32 | height

  QDir folder;
  QFile file;
  MediaConfs confs;
  std::atomic<int> pos{0};
  qint64 size = 0;
  std::atomic<int> duration{-1};
  // Video frames decoded since the playback started, dropped ones included.
  std::atomic<qint64> decoded{0};
  Player* player;
  Downloader* downloader;

  // The serial of the playback running or last run (0: none yet): the one the reports of the
  // decoder, the downloader and the presentation thread carry. Any thread.
  std::atomic<int> serial{0};

  // Every report ends with the serial of the playback it belongs to: it arrives queued, when
  // another playback may have started.
signals:
  void Started(int width, int height, int serial);
  void Downloading(int seconds, int serial);
  // offline: no host of the media could be reached (status then says so).
  void Loading(double progress, const QString& status, bool offline, int serial);
  void Playing(int second, bool afterSeek, int serial);
  void Paint(AVFrame* frame, int serial);
  void Error(int code, int sub, const QString& text, int serial);

private:
  void PreAud(int stream);
  void PreVid(int stream);
  void Loop(int resume);
  void SeekNow();
  void Commands();
  void Audio();
  void Video();
  void VideoEnd();
  // The drop rule, then the video graph, for the frame just decoded.
  void Picture();
  void Rewind();
  void Free();

  QThread dlThread;
  std::atomic<int> pending{0};
  std::atomic<bool> opened{false};
  bool afterSeek = false;
  int lastSecond = -1;
  double frames = 0;

  std::unique_ptr<Kivo> kivo;
  AVPacket* packet = nullptr;
  AVFrame* aframe = nullptr;
  AVFrame* vframe = nullptr;
  AVCodecContext* actx = nullptr;
  AVCodecContext* vctx = nullptr;
  AVFilterGraph* agraph = nullptr;
  AVFilterGraph* vgraph = nullptr;
  AVFilterContext* ain = nullptr;
  AVFilterContext* aout = nullptr;
  AVFilterContext* vin = nullptr;
  AVFilterContext* vout = nullptr;

  std::mutex timeLock;  // the input, cursor and maximum below, shared with the downloader thread
  Kivo* input = nullptr;
  size_t cursor = 0;
  int dlmax = -1;
};
