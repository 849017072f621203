// The decoders and filter graphs of a playback, and the audio output format.
#include "playback/Decoder.h"

#include "playback/EX.h"
#include "playback/Kivo.h"
#include "playback/MediaLibs.h"
#include "playback/Player.h"
#include "platform/Background.h"

#include <QThread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
}

namespace {

// The scaler's slice threads for a picture of w×h drawn into a surface of sw×sh. Slicing
// halves the time a large picture spends in the scaler on two cores at about the same CPU
// time, but at 1280×720 and below the whole picture takes a fraction of a millisecond and
// each further thread only adds its wake-ups (bench/engine scale_bench): one thread there,
// elsewhere one per processor the playback may run on (`Cores`), at most 4.
int SliceThreads(int w, int h, int sw, int sh) {
  const qint64 most = qMax(qint64(w) * h, qint64(sw) * sh);
  if (most <= qint64(1280) * 720) return 1;
  return qBound(1, Cores(), 4);
}

// Creates and initialises one filter of a graph; codes are the allocation's and the
// initialisation's error codes.
AVFilterContext* Filter(AVFilterGraph* graph, const char* filter, const char* name,
                        const QString& args, int allocCode, int initCode, int threads = 0) {
  AVFilterContext* f =
      Av().avfilter_graph_alloc_filter(graph, Av().avfilter_get_by_name(filter), name);
  if (!f) throw EX{allocCode, 0, {}};
  if (threads) f->thread_type = AVFILTER_THREAD_SLICE;
  QByteArray a = args.toLatin1();
  int r = Av().avfilter_init_str(f, args.isEmpty() ? nullptr : a.constData());
  if (r < 0) throw EX{initCode, r, {}};
  return f;
}

void Link(AVFilterContext* a, AVFilterContext* b, int code) {
  int r = Av().avfilter_link(a, 0, b, 0);
  if (r < 0) throw EX{code, r, {}};
}

}  // namespace

QString Decoder::Number(double value) {
  return QString::number(value, 'g', 6);
}

QAudioDeviceInfo Decoder::Device(const QString& name) {
  QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
  // The default text names no device. Listing the devices asks the sound server (about 40 ms,
  // a third of a start to the first picture), so it is left out then.
  if (name == QLatin1String(Configs::DefaultDevice)) return device;
  for (const QAudioDeviceInfo& d : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput))
    if (d.realm() == QLatin1String("default") && d.deviceName() == name) device = d;
  return device;
}

QAudioFormat Decoder::Output(QAudioFormat f, const MediaConfs& confs, int channels,
                             const char** sampleFormat) {
  f.setCodec("audio/pcm");
  f.setChannelCount(confs.amono ? 1 : channels);
  if (confs.arate != 0) f.setSampleRate(confs.arate);
  if (confs.asample == QLatin1String("Int16")) {
    f.setSampleType(QAudioFormat::SignedInt);
    f.setSampleSize(16);
  } else if (confs.asample == QLatin1String("Int32")) {
    f.setSampleType(QAudioFormat::SignedInt);
    f.setSampleSize(32);
  } else if (confs.asample == QLatin1String("Float")) {
    f.setSampleType(QAudioFormat::Float);
  } else if (confs.asample == QLatin1String("UInt8")) {
    f.setSampleType(QAudioFormat::UnSignedInt);
  }
  switch (f.sampleType()) {
    case QAudioFormat::SignedInt:
      if (f.sampleSize() == 32) {
        *sampleFormat = "s32";
      } else {
        f.setSampleSize(16);
        *sampleFormat = "s16";
      }
      break;
    case QAudioFormat::UnSignedInt:
      f.setSampleSize(8);
      *sampleFormat = "u8";
      break;
    case QAudioFormat::Float:
      f.setSampleSize(32);
      *sampleFormat = "flt";
      break;
    default:
      f.setSampleType(QAudioFormat::SignedInt);
      f.setSampleSize(16);
      *sampleFormat = "s16";
      break;
  }
  return f;
}

void Decoder::PreAud(int stream) {
  const Kivo::Stream& s = kivo->Info(stream);
  const AVCodec* codec = Av().avcodec_find_decoder(s.par->codec_id);
  if (!codec) throw EX{640, 0, {}};
  actx = Av().avcodec_alloc_context3(codec);
  if (!actx) throw EX{641, 0, {}};
  actx->thread_count = 1;
  if (int r = Av().avcodec_parameters_to_context(actx, s.par); r < 0) throw EX{642, r, {}};
  actx->pkt_timebase = s.timeBase;
  if (int r = Av().avcodec_open2(actx, codec, nullptr); r < 0) throw EX{643, r, {}};

  agraph = Av().avfilter_graph_alloc();
  if (!agraph) throw EX{644, 0, {}};
  agraph->nb_threads = 1;

  uint64_t layout = actx->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? actx->ch_layout.u.mask : 0;
  if (!layout) {
    AVChannelLayout def;
    av_channel_layout_default(&def, actx->ch_layout.nb_channels);
    layout = def.u.mask;
  }
  ain = Filter(agraph, "abuffer", "ain",
               QString("sample_rate=%1:sample_fmt=%2:channel_layout=0x%3:time_base=%4/%5")
                   .arg(actx->sample_rate)
                   .arg(av_get_sample_fmt_name(actx->sample_fmt))
                   .arg(layout, 0, 16)
                   .arg(s.timeBase.num)
                   .arg(s.timeBase.den),
               645, 646);
  AVFilterContext* atempo = Filter(agraph, "atempo", "atempo", "tempo=" + Number(tempo.Get()), 647, 648);
  AVFilterContext* avolume =
      Filter(agraph, "volume", "avolume", "volume=" + Number((confs.aamp + 1) * volume.Get()), 649, 650);

  QAudioDeviceInfo device;
  QAudioFormat preferred;
  if (player->nullOutput) {
    // No device to ask: the common 48 kHz 16-bit format, so the conversion work is real.
    preferred.setSampleRate(48000);
    preferred.setSampleType(QAudioFormat::SignedInt);
    preferred.setSampleSize(16);
  } else {
    device = Device(confs.adevice);
    preferred = device.preferredFormat();
  }
  const char* sampleFormat = "s16";
  // No device at all has no preferred rate: keep the stream's, so that the output itself
  // reports the missing device (error 4, about the sound) instead of the graph failing.
  if (preferred.sampleRate() <= 0) preferred.setSampleRate(actx->sample_rate);
  QAudioFormat format = Output(preferred, confs, actx->ch_layout.nb_channels, &sampleFormat);
  AVFilterContext* aformat = Filter(agraph, "aformat", "aformat",
                                    QString("sample_rates=%1:sample_fmts=%2:channel_layouts=%3c")
                                        .arg(format.sampleRate())
                                        .arg(sampleFormat)
                                        .arg(format.channelCount()),
                                    651, 652);
  aout = Filter(agraph, "abuffersink", "aout", {}, 653, 654);
  Link(ain, atempo, 655);
  Link(atempo, avolume, 656);
  Link(avolume, aformat, 657);
  Link(aformat, aout, 658);
  if (int r = Av().avfilter_graph_config(agraph, nullptr); r < 0) throw EX{659, r, {}};

  // Two loops never run at once: the previous playback's presentation thread ends first.
  player->wait();
  player->device = device;
  player->format = format;
  player->serial = serial;
  player->running = true;
  player->playing = true;
  player->start(QThread::TimeCriticalPriority);
}

void Decoder::PreVid(int stream) {
  const Kivo::Stream& s = kivo->Info(stream);
  const AVCodec* codec = Av().avcodec_find_decoder(s.par->codec_id);
  if (!codec) throw EX{610, 0, {}};
  vctx = Av().avcodec_alloc_context3(codec);
  if (!vctx) throw EX{611, 0, {}};
  if (int r = Av().avcodec_parameters_to_context(vctx, s.par); r < 0) throw EX{612, r, {}};
  vctx->pkt_timebase = s.timeBase;
  vctx->thread_count = 1;
  vctx->thread_type = FF_THREAD_FRAME;
  if (int r = Av().avcodec_open2(vctx, codec, nullptr); r < 0) throw EX{613, r, {}};

  vgraph = Av().avfilter_graph_alloc();
  if (!vgraph) throw EX{614, 0, {}};
  vgraph->thread_type = AVFILTER_THREAD_SLICE;
  const int64_t wh = surface.Get();
  vgraph->nb_threads =
      confs.vgpu ? 1 : SliceThreads(vctx->width, vctx->height, int(wh >> 32), int(uint32_t(wh)));

  vin = Filter(vgraph, "buffer", "vin",
               QString("width=%1:height=%2:pix_fmt=%3:sar=%4/%5:time_base=%6/%7")
                   .arg(vctx->width)
                   .arg(vctx->height)
                   .arg(int(vctx->pix_fmt))
                   .arg(vctx->sample_aspect_ratio.num)
                   .arg(qMax(1, vctx->sample_aspect_ratio.den))
                   .arg(s.timeBase.num)
                   .arg(s.timeBase.den),
               615, 616);
  vout = Filter(vgraph, "buffersink", "vout", {}, 623, 624);
  if (confs.vgpu) {
    Link(vin, vout, 631);
  } else {
    static const char* const methods[] = {"bicubic", "bilinear", "neighbor"};
    AVFilterContext* vscale =
        Filter(vgraph, "scale", "vscale",
               QString("w=%1:h=%2:force_original_aspect_ratio=decrease:flags=%3")
                   .arg(int(wh >> 32))
                   .arg(int(uint32_t(wh)))
                   .arg(methods[qBound(1, confs.vquality, 3) - 1]),
               625, 626, 1);
    AVFilterContext* vformat = Filter(vgraph, "format", "vformat", "pix_fmts=rgb32", 716, 627);
    Link(vin, vscale, 628);
    Link(vscale, vformat, 629);
    Link(vformat, vout, 630);
  }
  if (int r = Av().avfilter_graph_config(vgraph, nullptr); r < 0) throw EX{632, r, {}};
}
