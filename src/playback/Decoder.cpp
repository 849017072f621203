#include "playback/Decoder.h"

#include "playback/ByteSource.h"
#include "playback/Downloader.h"
#include "playback/EX.h"
#include "playback/Kivo.h"
#include "playback/MediaLibs.h"
#include "playback/Player.h"

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

namespace {

// The container reader's view of the cache file: the decoder's blocking read and seek.
class CacheSource : public ByteSource {
public:
  explicit CacheSource(Decoder* d) : decoder(d) {}
  int Read(uint8_t* buf, int n) override { return decoder->Read(buf, n); }
  int64_t Seek(int64_t offset, int whence) override { return decoder->Seek(offset, whence); }
  int64_t Present() override { return decoder->downloader->downloaded; }

private:
  Decoder* decoder;
};

// Feed flags for the buffer sources: keep the caller's reference, skip the format check.
constexpr int kFeed = AV_BUFFERSRC_FLAG_KEEP_REF | AV_BUFFERSRC_FLAG_NO_CHECK_FORMAT;
// The media library's any-frame seek flag; the container takes it as the nearest mode.
constexpr int kAnyFrame = 4;

}  // namespace

Decoder::Decoder()
    : player(new Player(this)),
      downloader(new Downloader(this, &file)),
      aframe(av_frame_alloc()),
      vframe(av_frame_alloc()) {
  av_log_set_level(AV_LOG_QUIET);
  downloader->moveToThread(&dlThread);
  connect(&dlThread, &QThread::finished, downloader, &QObject::deleteLater);
  dlThread.start(QThread::InheritPriority);
  QMetaObject::invokeMethod(downloader, &Downloader::Init, Qt::QueuedConnection);
}

Decoder::~Decoder() {
  stop.Cancel();
  player->Halt();
  player->wait();
  delete player;
  dlThread.quit();
  dlThread.wait();
  if (packet) Av().av_packet_free(&packet);
  av_frame_free(&aframe);
  av_frame_free(&vframe);
}

int Decoder::Start(const MediaItem& item, int resume, bool gpu) {
  ++pending;
  MediaConfs settings = CONFS->Media();
  // The surface that will show the pictures decides their form, not the setting: a surface is
  // rebuilt for a changed "vgpu" only where nothing plays.
  settings.vgpu = gpu;
  const int ticket = stop.Issue();
  QMetaObject::invokeMethod(
      this,
      [=] {
        // A stop cancels every start made before it, also one still waiting in the queue.
        if (stop.Claim(ticket)) START(ticket, item, settings, resume);
        --pending;
      },
      Qt::QueuedConnection);
  return ticket;
}

void Decoder::Stop() {
  stop.Cancel();
  player->Halt();
}

bool Decoder::SeekTo(int second, int mode) {
  return opened && seek.Ask(second, mode);
}

void Decoder::Tempo(double value) {
  tempo.Set(value);
}

void Decoder::Volume(double value) {
  volume.Set(value);
}

void Decoder::Size(int w, int h) {
  surface.Set(int64_t(w) << 32 | uint32_t(h));
}

int Decoder::Resume(int playable, int length, int resume) {
  return playable > resume && length - resume >= 31 ? resume : 0;
}

void Decoder::START(int playback, const MediaItem& item, MediaConfs settings, int resume) {
  serial = playback;
  confs = settings;
  seek.Done();
  afterSeek = false;
  pos = 0;
  frames = 0;
  decoded = 0;
  lastSecond = -1;
  duration = -1;
  Input(nullptr);
  emit Playing(-1, false, playback);
  try {
    if (!MediaLibs::Load())
      throw EX{600, AVERROR(ENOSYS), QString::fromLocal8Bit(MediaLibs::Error())};
    if (!packet && !(packet = Av().av_packet_alloc())) throw EX{600, AVERROR(ENOMEM), {}};
    Open(item);
    if (!stop) Loop(resume);
  } catch (const EX& e) {
    if (!stop) emit Error(e.code, e.sub, e.text, playback);
  }
  Free();
}

void Decoder::Free() {
  player->Halt();
  // Joined, so that nothing of this playback's presentation (a late device error, which stops
  // the running playback) can reach the next one.
  player->wait();
  Close();
  opened = false;
  // Set only once the libraries are loaded.
  if (actx) Av().avcodec_free_context(&actx);
  if (vctx) Av().avcodec_free_context(&vctx);
  if (agraph) Av().avfilter_graph_free(&agraph);
  if (vgraph) Av().avfilter_graph_free(&vgraph);
  ain = aout = vin = vout = nullptr;
  kivo.reset();
}

void Decoder::Loop(int resume) {
  CacheSource source(this);
  kivo = std::make_unique<Kivo>(&source);
  if (int r = kivo->Open(); r < 0) throw EX{602, r, {}};
  if (kivo->Streams() == 0 || kivo->Info(0).par->codec_type != AVMEDIA_TYPE_AUDIO)
    throw EX{603, AVERROR_INVALIDDATA, {}};
  Input(kivo.get());
  duration = int(kivo->Duration() / 1000000);

  for (int i = 0; i < kivo->Streams(); ++i) {
    if (stop) return;
    AVMediaType type = kivo->Info(i).par->codec_type;
    if (type == AVMEDIA_TYPE_AUDIO)
      PreAud(i);
    else if (type == AVMEDIA_TYPE_VIDEO)
      PreVid(i);
  }
  if (stop) return;
  opened = true;
  emit Started(vctx ? vctx->width : 0, vctx ? vctx->height : 0, serial);

  int start = Resume(DlTimeEmit(), duration, resume);
  if (start != 0) seek.Ask(start, 0);  // unless the window asked first

  while (!stop) {
    if (seek.Pending()) SeekNow();
    if (stop) return;
    Commands();
    Av().av_packet_unref(packet);
    int r = kivo->Read(packet);
    if (stop) return;
    if (r == AVERROR(EAGAIN)) continue;
    if (r == AVERROR_EOF) {
      if (vctx) VideoEnd();
      Rewind();
      continue;
    }
    if (r < 0) {
      if (packet->flags & AV_PKT_FLAG_CORRUPT) continue;
      throw EX{706, r, {}};
    }
    if (packet->stream_index == 0)
      Audio();
    else if (vctx)
      Video();
  }
}

void Decoder::SeekNow() {
  int second = 0, mode = 0;
  if (!seek.Peek(second, mode)) return;
  const Kivo::Stream& s = kivo->Info(vctx ? 1 : 0);
  int64_t ts = int64_t(second) * s.timeBase.den / s.timeBase.num;
  ts = qMax<int64_t>(0, qMin(ts, s.duration));
  if (vctx) {
    kivo->Seek(ts, mode);
    Av().avcodec_flush_buffers(vctx);
    player->Flush();
    player->skip = true;
    player->Wake();
  } else {
    kivo->Seek(ts, kAnyFrame);
  }
  Av().avcodec_flush_buffers(actx);
  kivo->Flush();
  frames = 0;
  seek.Done();
  afterSeek = true;
}

void Decoder::Commands() {
  int64_t wh = 0;
  // Only the painter surface scales here; a change made meanwhile stays pending.
  if (vctx && !confs.vgpu && surface.Take(wh)) {
    char res[64];
    QByteArray w = QByteArray::number(int(wh >> 32));
    QByteArray h = QByteArray::number(int(uint32_t(wh)));
    if (int r = Av().avfilter_graph_send_command(vgraph, "vscale", "w", w, res, sizeof res, 0);
        r < 0)
      throw EX{702, r, {}};
    if (int r = Av().avfilter_graph_send_command(vgraph, "vscale", "h", h, res, sizeof res, 0);
        r < 0)
      throw EX{703, r, {}};
  }
  double t = 0;
  if (tempo.Take(t)) {
    if (int r = Av().avfilter_graph_send_command(agraph, "atempo", "tempo", Number(t).toLatin1(),
                                                 nullptr, 0, 0);
        r < 0)
      throw EX{704, r, {}};
  }
  double v = 0;
  if (volume.Take(v)) {
    if (int r = Av().avfilter_graph_send_command(
            agraph, "avolume", "volume", Number((confs.aamp + 1) * v).toLatin1(), nullptr, 0, 0);
        r < 0)
      throw EX{705, r, {}};
  }
}

// The end of the media: play out what is queued, pause, and rewind to the start so that the
// first picture waits there until the user plays again.
void Decoder::Rewind() {
  while (!player->Drained() && player->running && !stop) QThread::msleep(50);
  emit Playing(-2, false, serial);
  if (player->running && !stop) player->playing = false;
  // A seek the window asked for meanwhile goes first.
  if (opened && seek.Ask(0, 0)) player->Flush();
}

void Decoder::Audio() {
  if (Av().avcodec_send_packet(actx, packet) < 0 || Av().avcodec_receive_frame(actx, aframe) < 0)
    return;
  const Kivo::Stream& s = kivo->Info(0);
  int second = int(packet->pts * s.timeBase.num / s.timeBase.den);
  if (second != lastSecond) {
    lastSecond = second;
    emit Playing(second, afterSeek, serial);
    afterSeek = false;
  }
  int r = Av().av_buffersrc_add_frame_flags(ain, aframe, kFeed);
  av_frame_unref(aframe);
  if (r < 0) return;
  for (;;) {
    AVFrame* out = av_frame_alloc();
    if (!out || Av().av_buffersink_get_frame(aout, out) < 0) {
      av_frame_free(&out);
      break;
    }
    player->Push(out);
  }
}

void Decoder::Video() {
  if (Av().avcodec_send_packet(vctx, packet) < 0 || Av().avcodec_receive_frame(vctx, vframe) < 0)
    return;
  Picture();
}

// The end of the stream: the pictures the decoder still holds back for reordering would
// otherwise never be shown. The rewind's flush makes it usable again.
void Decoder::VideoEnd() {
  if (Av().avcodec_send_packet(vctx, nullptr) < 0) return;
  while (!stop && !seek.Pending() && Av().avcodec_receive_frame(vctx, vframe) >= 0) Picture();
}

void Decoder::Picture() {
  double n = frames;
  frames = n + 1;
  ++decoded;
  bool keep = n == 0 || player->skip || !(std::fmod(n + 1, tempo.Get()) >= 1.0 || player->Late());
  if (!keep) {
    av_frame_unref(vframe);
    return;
  }
  int r = Av().av_buffersrc_add_frame_flags(vin, vframe, kFeed);
  av_frame_unref(vframe);
  if (r < 0) throw EX{713, r, {}};
  AVFrame* out = av_frame_alloc();
  if (out && Av().av_buffersink_get_frame(vout, out) >= 0)
    player->Push(out);
  else
    av_frame_free(&out);
}
