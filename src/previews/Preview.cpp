#include "previews/Preview.h"

#include "platform/Background.h"
#include "playback/Kivo.h"
#include "playback/MediaLibs.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

Preview::Preview(qint64 bound, double share)
    : cache(bound), budget(share, Burst), later(new QTimer(this)) {
  // A child: it moves to the worker's thread with the worker.
  later->setSingleShot(true);
  connect(later, &QTimer::timeout, this, &Preview::Work);
  clock.start();
}

Preview::~Preview() {
  Free();
}

void Preview::Media(const QString& file, const std::atomic<qint64>* count) {
  const int g = ++generation;
  QMetaObject::invokeMethod(
      this, [=] { Load(g, file, count); }, Qt::QueuedConnection);
}

void Preview::Stop() {
  const int g = ++generation;
  Cancel();
  QMetaObject::invokeMethod(
      this, [=] { Unload(g); }, Qt::QueuedConnection);
}

int Preview::Ask(int second) {
  const int serial = ++serials;
  request.store(int64_t(serial) << 32 | uint32_t(second));
  // One call waits in the queue at most: the pointer moves far faster than pictures are made.
  if (!queued.exchange(true)) QMetaObject::invokeMethod(this, &Preview::Work, Qt::QueuedConnection);
  return serial;
}

void Preview::Cancel() {
  request.store(int64_t(++serials) << 32 | 0xFFFFFFFFu);
}

int Preview::Key(const Kivo& k, int second) {
  const std::vector<uint32_t>& keys = k.Keys();
  if (keys.empty()) return -1;
  const int64_t ts = int64_t(std::max(second, 0)) * 1000000;
  const std::vector<Kivo::Entry>& order = k.Order();
  // Timestamps grow with the file order, so the seek points are sorted by time as well.
  auto after = std::upper_bound(keys.begin(), keys.end(), ts,
                                [&](int64_t t, uint32_t pos) { return t < order[pos].ts; });
  return int(after == keys.begin() ? keys.front() : *(after - 1));
}

void Preview::Load(int g, const QString& file, const std::atomic<qint64>* count) {
  Unload(g);
  if (g != generation.load()) return;
  current = g;
  path = file;
  written = count;
}

void Preview::Unload(int g) {
  // A request that waits for the budget belongs to the media before: the next Ask brings one.
  later->stop();
  // A later Media or Stop is queued behind this one and does its own.
  if (g != generation.load()) return;
  Free();
  current = -1;
  path.clear();
  written = nullptr;
}

void Preview::Free() {
  cache.Clear();
  held = 0;
  kivo.reset();
  source.Close();
  opened = false;
  // Set only once a file opened, which loads the libraries.
  if (ctx) Av().avcodec_free_context(&ctx);
  if (packet) Av().av_packet_free(&packet);
  av_frame_free(&frame);
  sws_freeContext(sws);
  sws = nullptr;
}

void Preview::Work() {
  if (!lowered) {
    Background();
    lowered = true;
  }
  // Cleared before the request is read: an Ask after that read queues another call.
  queued = false;
  for (;;) {
    const int64_t word = request.load();
    const int serial = int(word >> 32);
    if (serial == done) return;
    const int second = int(int32_t(uint32_t(word)));
    // Not taken while it waits for the budget: the request latest when the timer fires is.
    if (second >= 0 && !Answer(serial, second)) return;
    done = serial;
  }
}

bool Preview::Answer(int serial, int second) {
  if (current < 0 || current != generation.load()) return true;
  QImage picture;
  if (Open()) {
    const int key = Key(*kivo, second);
    if (key >= 0) {
      picture = cache.Find(key);
      if (picture.isNull() && Written(key)) {
        const double wait = budget.Wait(clock.nsecsElapsed() / 1e9);
        if (wait > 0) {
          if (!later->isActive()) later->start(int(std::ceil(wait * 1000)));
          return false;
        }
        const double cpu = ThreadCpu();
        picture = Make(serial, key);
        budget.Spend(ThreadCpu() - cpu, clock.nsecsElapsed() / 1e9);
      }
    }
  }
  if (!Overtaken(serial) && current == generation.load()) emit Shown(serial, second, picture);
  return true;
}

bool Preview::Written(int key) const {
  const Kivo::Entry& e = kivo->Order()[size_t(key)];
  return written && e.pos + int64_t(e.size) <= written->load();
}

bool Preview::Open() {
  if (opened) return kivo->Head().video != 0;
  const int64_t limit = written ? written->load() : 0;
  // The count is read before the media is checked: a count that already belongs to the next
  // playback comes after the Stop that changed the generation, so it is never used.
  if (current != generation.load()) return false;
  if (!source.IsOpen() && source.Open(path.toStdString()) < 0) return false;
  source.Limit(limit);
  if (!kivo) kivo = std::make_unique<Kivo>(&source);
  // Until the whole index is written this fails and is tried again at the next request.
  if (kivo->Open() < 0) return false;
  opened = true;
  return kivo->Head().video != 0;
}

QImage Preview::Make(int serial, int key) {
  const Kivo::Entry& e = kivo->Order()[size_t(key)];
  const int64_t limit = written ? written->load() : 0;
  if (current != generation.load()) return {};
  // Not all written yet: the time alone, and nothing waits for the rest.
  if (e.pos + int64_t(e.size) > limit) return {};
  if (Overtaken(serial) || !Codec()) return {};
  source.Limit(limit);
  kivo->Flush();
  kivo->SetNext(key);
  if (kivo->Read(packet) < 0 || Overtaken(serial)) {
    Av().av_packet_unref(packet);
    return {};
  }
  // The seek point alone, then the end of the stream: the decoder hands its picture out at once
  // instead of holding it back for pictures that would follow.
  QImage picture;
  if (Av().avcodec_send_packet(ctx, packet) >= 0 && Av().avcodec_send_packet(ctx, nullptr) >= 0 &&
      Av().avcodec_receive_frame(ctx, frame) >= 0)
    picture = Scale(frame);
  av_frame_unref(frame);
  Av().av_packet_unref(packet);
  Av().avcodec_flush_buffers(ctx);
  if (picture.isNull()) return {};
  ++decoded;
  cache.Put(key, picture);
  held = cache.Bytes();
  return picture;
}

bool Preview::Codec() {
  if (ctx) return true;
  const Kivo::Stream& s = kivo->Info(1);
  const AVCodec* codec = Av().avcodec_find_decoder(s.par->codec_id);
  if (!codec) return false;
  ctx = Av().avcodec_alloc_context3(codec);
  if (!packet) packet = Av().av_packet_alloc();
  if (!frame) frame = av_frame_alloc();
  if (!ctx || !packet || !frame || Av().avcodec_parameters_to_context(ctx, s.par) < 0) {
    Av().avcodec_free_context(&ctx);
    return false;
  }
  ctx->pkt_timebase = s.timeBase;
  // One thread: the cores belong to the playback. No deblocking: scaled down to a preview its
  // effect is lost, and it is a good part of a picture's decoding.
  ctx->thread_count = 1;
  ctx->skip_loop_filter = AVDISCARD_ALL;
  if (Av().avcodec_open2(ctx, codec, nullptr) < 0) {
    Av().avcodec_free_context(&ctx);
    return false;
  }
  return true;
}

QImage Preview::Scale(const AVFrame* f) {
  if (f->width <= 0 || f->height <= 0) return {};
  // The shape on screen: the stream may have pixels that are not square.
  double shape = double(f->width) / f->height;
  if (f->sample_aspect_ratio.num > 0 && f->sample_aspect_ratio.den > 0)
    shape *= av_q2d(f->sample_aspect_ratio);
  const int w = std::min(Width, int(std::lround(f->height * shape)));
  const int h = std::max(1, int(std::lround(w / shape)));
  if (w < 1) return {};
  sws = sws_getCachedContext(sws, f->width, f->height, AVPixelFormat(f->format), w, h,
                             AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!sws) return {};
  QImage picture(w, h, QImage::Format_RGB32);
  if (picture.isNull()) return {};
  uint8_t* dst[4] = {picture.bits(), nullptr, nullptr, nullptr};
  const int stride[4] = {int(picture.bytesPerLine()), 0, 0, 0};
  if (sws_scale(sws, f->data, f->linesize, 0, f->height, dst, stride) != h) return {};
  return picture;
}
