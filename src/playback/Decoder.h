#pragma once

#include "app/Configs.h"
#include "playback/MediaItem.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>

struct AVFrame;
class Downloader;
class Kivo;
class Player;
class WMedia;

// One playback at a time, run on the decoder's own thread. This part holds the cache layer:
// the cache file, the blocking read and seek the container reader calls, and the playable
// seconds reported while the file grows.
class Decoder : public QObject {
  Q_OBJECT

public:
  Decoder();
  ~Decoder() override;

  // Opens (creating it) the cache file of the chosen variant in the course folder and lets
  // the downloader fetch what it lacks. Raises EX 11 when the file cannot be opened.
  void Open(const MediaItem& item);
  // Stops the download and closes the cache file.
  void Close();

  // The container reader's byte source: blocks until enough of the file is there.
  // Returns the byte count, AVERROR_EOF or AVERROR(EAGAIN); raises EX.
  int Read(uint8_t* buf, int size);
  // AVSEEK_SIZE answers the declared size; any other whence is an absolute position.
  qint64 Seek(qint64 offset, int whence);
  // Playable seconds so far; emits Downloading when the maximum grows. Any thread.
  int DlTimeEmit();
  // The container reader whose audio index maps downloaded bytes to seconds (null: none).
  void Input(Kivo* kivo);

  // Control state written by the window: the value first, its flag last.
  std::atomic<bool> stop{true};
  std::atomic<bool> seeking{false};

  QDir folder;
  QFile file;
  MediaConfs confs;
  std::atomic<int> pos{0};
  qint64 size = 0;
  Player* player;
  Downloader* downloader;

signals:
  void Started(WMedia* content, int width, int height);
  void Downloading(int seconds);
  void Loading(double progress, const QString& status);
  void Playing(int second, bool afterSeek);
  void Paint(AVFrame* frame);
  void Error(int code, int sub, const QString& text);

private:
  QThread dlThread;
  QMutex timeLock;  // the input, cursor and maximum below, shared with the downloader thread
  Kivo* input = nullptr;
  size_t cursor = 0;
  int dlmax = -1;
};
