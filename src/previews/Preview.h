#pragma once

#include "previews/PreviewBudget.h"
#include "previews/PreviewCache.h"
#include "previews/WrittenSource.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
class Kivo;
class QTimer;

// Pictures for the seek bar's hover, made from what the playing media's cache file already
// holds: the seek point at or before the hovered second, decoded alone and scaled to at most
// Width pixels across. It lives on a thread of its own at low priority and shares nothing with
// playback but the downloader's byte count: it opens the cache file read-only itself and reads
// only below that count, so it never takes a playback lock, never waits for bytes and never
// causes a request. Only the latest request is worked on; a newer one (or a cancel) ends the
// work on an older one at the next step. Decoded pictures are kept per media within Bound bytes
// and dropped when the media stops. Decoding is held to Share of one core, measured on the
// worker's own CPU clock, with Burst seconds saved: the first hover after a pause is answered
// at once, while a pointer that keeps asking for pictures not held gets the latest one each
// time the budget allows; pictures held and the time alone are answered at once regardless.
class Preview : public QObject {
  Q_OBJECT

public:
  static constexpr int Width = 192;
  static constexpr qint64 Bound = 8 << 20;
  static constexpr double Share = 0.015;
  static constexpr double Burst = 0.05;

  explicit Preview(qint64 bound = Bound, double share = Share);
  ~Preview() override;

  // GUI thread: the media whose pictures are asked for next, and the count of its bytes written
  // so far (the downloader's; it must outlive the media). Forgets the one before.
  void Media(const QString& file, const std::atomic<qint64>* written);
  // GUI thread: forgets the media and drops its pictures.
  void Stop();
  // GUI thread: asks for the picture of second; Shown answers with the serial returned here.
  int Ask(int second);
  // GUI thread: nothing is wanted any more; work on the last request ends.
  void Cancel();

  // The seek point shown for second, as a file-order position: the last one at or before it,
  // else the first; -1 without any.
  static int Key(const Kivo& kivo, int second);

  // Bytes of the pictures held, and pictures decoded since construction (any thread).
  std::atomic<qint64> held{0};
  std::atomic<int> decoded{0};

signals:
  // The answer to request serial: the picture, or a null image when there is none to show
  // (audio only, or its bytes are not written yet). Requests overtaken get no answer.
  void Shown(int serial, int second, const QImage& picture);

private:
  // Worker thread.
  void Load(int generation, const QString& file, const std::atomic<qint64>* written);
  void Unload(int generation);
  void Work();
  // false: the picture must be decoded and the budget does not allow it yet; Work is called
  // again when it does.
  bool Answer(int serial, int second);
  bool Written(int key) const;
  QImage Make(int serial, int key);
  bool Open();
  bool Codec();
  QImage Scale(const AVFrame* frame);
  void Free();
  bool Overtaken(int serial) const { return int(request.load() >> 32) != serial; }

  // Written by the GUI thread, read by the worker.
  std::atomic<int> generation{0};  // one more for every Media and Stop
  std::atomic<int64_t> request{0xFFFFFFFF};  // serial << 32 | second as 32 bits (-1: cancel)
  std::atomic<bool> queued{false};  // a Work call waits in the worker's queue
  int serials = 0;                  // GUI thread only

  // Worker thread only.
  bool lowered = false;  // the thread runs at low priority
  int current = -1;  // the generation of the media loaded below
  int done = 0;      // the serial last taken
  QString path;
  const std::atomic<qint64>* written = nullptr;
  WrittenSource source;
  std::unique_ptr<Kivo> kivo;
  bool opened = false;  // the file is open and its index read
  AVCodecContext* ctx = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  SwsContext* sws = nullptr;
  PreviewCache cache;
  PreviewBudget budget;
  QElapsedTimer clock;  // the budget's wall time
  QTimer* later;        // calls Work when the budget allows the next decoding
};
