/*
 * Reads the whole input once, then decides whether it fits the output format, and only then
 * writes. Run leads the sequence: Open picks the streams, Take passes each packet to Audio or
 * Video, Check derives the clock and fills gaps in the timing, and Write lays out index and
 * payloads. A packet leaves two traces, its bytes in a spool file and a Meta entry in am or vm,
 * and the two must stay in the same order because Write reads the spools straight through. Each
 * step returns an empty string to go on or the reason to stop.
 */
#include "Pack.h"

#include "Avc.h"
#include "playback/Kivo.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

namespace {

constexpr AVRational Micro{1, 1000000};

QString Err(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, buf, sizeof buf);
  return QString::fromUtf8(buf);
}

QString CodecName(const AVCodecParameters* par) {
  return QString::fromUtf8(avcodec_get_name(par->codec_id));
}

// Writes the low bytes of v, highest first: Put(out, 300, 2) appends 01 2c. Higher bits are
// dropped without notice, so ranges are checked beforehand.
void Put(std::vector<uint8_t>& out, uint64_t v, int bytes) {
  for (int s = 8 * (bytes - 1); s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

int SizeClass(uint32_t stored) {
  return stored < 0x100 ? 1 : stored < 0x10000 ? 2 : stored < 0x1000000 ? 3 : 4;
}

}  // namespace

Pack::Pack() = default;

// Runs after a failure at any stage too, so each pointer may still be null, which all these calls
// accept. as and vs belong to fc and go with it; deleting the spools removes their files.
Pack::~Pack() {
  avformat_close_input(&fc);
  av_bsf_free(&adts);
  delete avc;
  delete aspool;
  delete vspool;
}

QString Pack::Run(const QString& in, const QString& out) {
  QString why = Open(in);
  if (!why.isEmpty()) return why;

  const QString dir = QFileInfo(out).absolutePath();
  aspool = new QTemporaryFile(dir + "/.kivo-audio-XXXXXX");
  vspool = new QTemporaryFile(dir + "/.kivo-video-XXXXXX");
  if (!aspool->open() || !vspool->open())
    return QString("cannot create temporary files in %1: %2").arg(dir, aspool->errorString());

  AVPacket* pkt = av_packet_alloc();
  int r;
  while ((r = av_read_frame(fc, pkt)) >= 0) {
    why = Take(pkt);
    av_packet_unref(pkt);
    if (!why.isEmpty()) break;
  }
  // The read loop also ends on errors, and only AVERROR_EOF means the input was read to its end. A
  // reason from Take comes first.
  if (why.isEmpty() && r != AVERROR_EOF) why = QString("cannot read %1: %2").arg(in, Err(r));
  if (why.isEmpty() && adts) {  // drain the converter
    // A null packet tells the filter that no more input follows, so it gives out what it still
    // holds.
    av_bsf_send_packet(adts, nullptr);
    while (why.isEmpty() && av_bsf_receive_packet(adts, pkt) == 0) {
      why = Audio(pkt);
      av_packet_unref(pkt);
    }
  }
  av_packet_free(&pkt);
  if (!why.isEmpty()) return why;

  why = Check();
  if (!why.isEmpty()) return why;
  return Write(out);
}

QString Pack::Open(const QString& in) {
  int r = avformat_open_input(&fc, QFile::encodeName(in).constData(), nullptr, nullptr);
  if (r < 0) return QString("cannot open %1: %2").arg(in, Err(r));
  r = avformat_find_stream_info(fc, nullptr);
  if (r < 0) return QString("cannot read the streams of %1: %2").arg(in, Err(r));

  for (unsigned i = 0; i < fc->nb_streams; ++i) {
    AVStream* st = fc->streams[i];
    const AVCodecParameters* par = st->codecpar;
    // Every stream starts out discarded and the chosen ones are turned on again below, so the
    // demuxer can drop the rest.
    st->discard = AVDISCARD_ALL;
    if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
      if (par->codec_id != AV_CODEC_ID_AAC)
        return QString("audio stream %1 is %2: only AAC can be packed").arg(i).arg(CodecName(par));
      if (as) return QString("more than one audio stream: only one can be packed");
      as = st;
    } else if (par->codec_type == AVMEDIA_TYPE_VIDEO &&
               !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
      if (par->codec_id != AV_CODEC_ID_H264)
        return QString("video stream %1 is %2: only H.264 can be packed")
            .arg(i)
            .arg(CodecName(par));
      if (vs) return QString("more than one video stream: at most one can be packed");
      vs = st;
    }
  }
  if (!as) return QString("%1 has no audio stream: a kivo file needs one AAC stream").arg(in);
  as->discard = AVDISCARD_DEFAULT;

  const AVCodecParameters* ap = as->codecpar;
  if (ap->extradata_size > 0) {
    acfg.assign(ap->extradata, ap->extradata + ap->extradata_size);
  } else {  // ADTS frames carry their configuration in each header
    const AVBitStreamFilter* f = av_bsf_get_by_name("aac_adtstoasc");
    if (!f || av_bsf_alloc(f, &adts) < 0 || avcodec_parameters_copy(adts->par_in, ap) < 0)
      return QString("cannot convert ADTS audio");
    // The filter needs its input time base before init, which sets time_base_out; Check and Write
    // use that for the converted packets.
    adts->time_base_in = as->time_base;
    if ((r = av_bsf_init(adts)) < 0) return QString("cannot convert ADTS audio: %1").arg(Err(r));
  }

  if (vs) {
    vs->discard = AVDISCARD_DEFAULT;
    const AVCodecParameters* vp = vs->codecpar;
    if (Avc::IsRecord(vp->extradata, size_t(vp->extradata_size))) {
      vcfg.assign(vp->extradata, vp->extradata + vp->extradata_size);
      lengthSize = Avc::LengthSize(vp->extradata, size_t(vp->extradata_size));
      if (!lengthSize) return QString("the H.264 configuration record is not usable");
    } else {  // Annex B: length prefixes and a configuration record are made here
      avc = new Avc;
      if (vp->extradata) avc->Collect(vp->extradata, size_t(vp->extradata_size));
    }
  }
  return QString();
}

QString Pack::Take(AVPacket* pkt) {
  if (pkt->stream_index == as->index) {
    if (!adts) return Audio(pkt);
    // A successful send takes over the packet's contents and leaves pkt blank, so the unref in Run
    // does no harm.
    int r = av_bsf_send_packet(adts, pkt);
    if (r < 0) return QString("cannot convert ADTS audio: %1").arg(Err(r));
    AVPacket* out = av_packet_alloc();
    QString why;
    while (why.isEmpty() && (r = av_bsf_receive_packet(adts, out)) == 0) {
      why = Audio(out);
      av_packet_unref(out);
    }
    av_packet_free(&out);
    if (why.isEmpty() && r != AVERROR(EAGAIN) && r != AVERROR_EOF)
      why = QString("cannot convert ADTS audio: %1").arg(Err(r));
    return why;
  }
  if (vs && pkt->stream_index == vs->index) return Video(pkt);
  return QString();
}

QString Pack::Spool(QFile* f, const uint8_t* data, size_t size) {
  if (size && f->write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
    return QString("cannot write a temporary file: %1").arg(f->errorString());
  return QString();
}

QString Pack::Audio(AVPacket* pkt) {
  const int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
  if (ts == AV_NOPTS_VALUE) return QString("audio packet %1 has no timestamp").arg(am.size());
  // The extra byte is the flags byte that Write puts before each payload.
  if (uint64_t(pkt->size) + 1 > Kivo::MaxPacket)
    return QString("audio packet %1 is too large for a kivo file").arg(am.size());
  if (adts && acfg.empty()) {  // the converter hands the configuration over with a packet
    size_t n = 0;
    const uint8_t* cfg = av_packet_get_side_data(pkt, AV_PKT_DATA_NEW_EXTRADATA, &n);
    if (cfg) acfg.assign(cfg, cfg + n);
  }
  am.push_back({ts, uint32_t(pkt->size), uint8_t(pkt->flags), 0, pkt->duration});
  return Spool(aspool, pkt->data, size_t(pkt->size));
}

QString Pack::Video(AVPacket* pkt) {
  // A missing decoding time (Matroska's first pictures) is filled in by Check.
  const int64_t ts = pkt->dts;
  if (ts == AV_NOPTS_VALUE && pkt->pts == AV_NOPTS_VALUE)
    return QString("video packet %1 has no timestamp").arg(vm.size());
  const uint8_t* data = pkt->data;
  size_t size = size_t(pkt->size);
  if (avc) {
    if (!avc->Convert(data, size, scratch))
      return QString("video packet %1 is not an H.264 byte stream").arg(vm.size());
    data = scratch.data();
    size = scratch.size();
  }
  if (uint64_t(size) + 1 > Kivo::MaxPacket)
    return QString("video packet %1 is too large for a kivo file").arg(vm.size());
  // 2 marks an IDR picture, 3 a packet flagged as key but without an IDR slice, 1 the rest. Check
  // insists on at least one 2. The converted form has four-byte prefixes, hence the fixed 4.
  const uint8_t type = Avc::HasIdr(data, size, avc ? 4 : lengthSize) ? 2
                       : (pkt->flags & AV_PKT_FLAG_KEY)              ? 3
                                                                     : 1;
  vm.push_back({ts, uint32_t(size), uint8_t(pkt->flags), type, pkt->duration});
  return Spool(vspool, data, size);
}

QString Pack::Check() {
  if (am.empty()) return QString("the audio stream has no packets");
  if (am.size() > std::numeric_limits<uint32_t>::max() ||
      vm.size() > std::numeric_limits<uint32_t>::max())
    return QString("too many packets for a kivo file");
  if (adts && acfg.empty())
    acfg.assign(adts->par_out->extradata, adts->par_out->extradata + adts->par_out->extradata_size);
  if (acfg.empty()) return QString("the audio stream has no AAC configuration");
  if (acfg.size() > 0xffff) return QString("the AAC configuration is too long");

  const AVCodecParameters* ap = as->codecpar;
  const int rate = ap->sample_rate, channels = ap->ch_layout.nb_channels;
  if (rate <= 0 || rate > 0xffff)
    return QString("audio sample rate %1 Hz cannot be stored (at most 65535)").arg(rate);
  if (channels <= 0 || channels > 0xffff)
    return QString("audio channel count %1 cannot be stored").arg(channels);
  if (ap->format < 0 || ap->format > 0xffff) return QString("the audio sample format is unknown");

  // Derived timestamps assume one constant frame length and no gaps.
  const AVRational tb = adts ? adts->time_base_out : as->time_base;
  const AVRational samples{1, rate};
  const int64_t n = int64_t(am.size());
  // Frame length in samples, from the first source that has one: the codec parameters, the
  // distance between the first two packets, the first packet's duration, and at last 1024.
  int64_t frame = ap->frame_size;
  if (frame <= 0 && n > 1) frame = av_rescale_q(am[1].time - am[0].time, tb, samples);
  if (frame <= 0) frame = am[0].duration > 0 ? av_rescale_q(am[0].duration, tb, samples) : 1024;
  // Timestamps are only as fine as their time base (milliseconds in Matroska).
  const int64_t slack = std::max<int64_t>(1, av_rescale_q_rnd(1, tb, samples, AV_ROUND_UP));
  for (int64_t k = 0; k < n; ++k) {
    const Meta& m = am[size_t(k)];
    if (m.duration > 0) {
      const int64_t d = av_rescale_q(m.duration, tb, samples);
      // Packets before the last must match frame within slack, which is 45 samples for millisecond
      // stamps at 44100 Hz (44.1 rounded up). The last may be shorter but not longer.
      if (k + 1 < n ? std::llabs(d - frame) > slack : d > frame + slack)
        return QString("audio frames of varying length: packet %1 lasts %2 samples, not %3")
            .arg(k)
            .arg(d)
            .arg(frame);
    }
    // Measured from the first packet rather than the one before, so small steady errors add up and
    // are caught too. With frames of 1024 samples, packet 10 must lie within 512 of sample 10240.
    const int64_t at = av_rescale_q(m.time - am[0].time, tb, samples);
    if (std::llabs(at - k * frame) > frame / 2)
      return QString("audio timestamps jump at packet %1 (a gap or an overlap)").arg(k);
  }

  // D_s: the whole number of seconds whose derived step comes closest to the true
  // frame duration, so the derived clock drifts from the audio as little as possible.
  const double truth = 1e6 * double(frame) / rate;
  const double length = double(n) * double(frame) / rate;
  double best = std::numeric_limits<double>::infinity();
  // Example: 1000 frames of 1024 samples at 48000 Hz last 21.33 s, so 20 to 23 are tried. 21 gives
  // a step of 21000 us and 22 gives 22000; the true 21333.3 is nearer the first, so seconds
  // becomes 21. The file stores seconds and the packet count, not step.
  for (int64_t d = std::max<int64_t>(1, int64_t(std::floor(length)) - 1);
       d <= int64_t(std::ceil(length)) + 1 && d <= 0xffffffffll; ++d) {
    const int64_t da = d * 1000000 / n;
    if (da > 0 && std::fabs(double(da) - truth) < best) {
      best = std::fabs(double(da) - truth);
      seconds = uint32_t(d);
      step = da;
    }
  }
  if (!seconds) return QString("the audio is too long for a kivo file");

  if (!vs) return QString();
  // Units from every packet have gone through Convert by now, so the record is as full as it will
  // get.
  if (avc) vcfg = avc->Record();
  if (vcfg.empty()) return QString("the H.264 stream carries no SPS and PPS");
  if (vcfg.size() > 0xffff) return QString("the H.264 configuration is too long");
  const AVCodecParameters* vp = vs->codecpar;
  if (vp->width <= 0 || vp->height <= 0 || vp->width > 0xffff || vp->height > 0xffff)
    return QString("picture size %1x%2 cannot be stored").arg(vp->width).arg(vp->height);
  if (vp->format < 0 || vp->format > 0xffff) return QString("the pixel format is unknown");
  // Decoding times missing before the first known one count back from it one picture
  // duration each; missing ones after a known one count forward.
  const AVRational fps = vs->avg_frame_rate.num > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
  // 25 pictures a second in a millisecond time base give 40. The floor of 1 keeps filled-in times
  // from coinciding.
  const int64_t tick = fps.num > 0 && fps.den > 0
                           ? std::max<int64_t>(1, av_rescale_q(1, av_inv_q(fps), vs->time_base))
                           : 1;
  auto lasts = [&](const Meta& m) { return m.duration > 0 ? m.duration : tick; };
  // Runs from the end to the start so that each filled time serves the one before it: with a tick
  // of 40, missing, missing, 80 becomes 0, 40, 80. A hole between known times is filled here too,
  // from its later side.
  for (size_t i = vm.size(); i-- > 1;)
    if (vm[i - 1].time == AV_NOPTS_VALUE && vm[i].time != AV_NOPTS_VALUE)
      vm[i - 1].time = vm[i].time - lasts(vm[i - 1]);
  if (vm.empty() || vm[0].time == AV_NOPTS_VALUE)
    return QString("the video packets carry no decoding times");
  for (size_t i = 1; i < vm.size(); ++i)
    if (vm[i].time == AV_NOPTS_VALUE) vm[i].time = vm[i - 1].time + lasts(vm[i - 1]);
  // Equal times pass. Write relies on this order, since it takes pictures one after another and
  // stops at the first not yet due.
  for (size_t i = 1; i < vm.size(); ++i)
    if (vm[i].time < vm[i - 1].time)
      return QString("video decoding times go backwards at packet %1").arg(i);
  // Every seek, the rewind at the end included, lands on an IDR picture.
  if (std::none_of(vm.begin(), vm.end(), [](const Meta& m) { return m.type == 2; }))
    return QString("the video has no IDR picture to seek to");
  return QString();
}

QString Pack::Write(const QString& out) {
  // The first audio packet is time zero for both streams, so a picture that precedes it gets a
  // negative due time and goes first.
  const int64_t origin =
      av_rescale_q(am[0].time, adts ? adts->time_base_out : as->time_base, Micro);
  struct Slot {
    bool video;
    size_t i;
  };
  std::vector<Slot> order;
  order.reserve(am.size() + vm.size());
  size_t vi = 0;
  auto due = [&](size_t i) { return av_rescale_q(vm[i].time, vs->time_base, Micro) - origin; };
  // A picture goes before the first audio packet whose derived time reaches its due time. With
  // step 21000, a picture due at 40000 follows packets 0 and 1 (0 and 21000) and precedes packet 2
  // (42000).
  for (size_t k = 0; k < am.size(); ++k) {
    while (vi < vm.size() && due(vi) <= int64_t(k) * step) order.push_back({true, vi++});
    order.push_back({false, k});
  }
  while (vi < vm.size()) order.push_back({true, vi++});

  std::vector<uint8_t> head;
  head.insert(head.end(), {'m', 'p', '4', 's', 0, uint8_t(vs ? 1 : 0)});
  const AVCodecParameters* ap = as->codecpar;
  Put(head, seconds, 4);
  Put(head, am.size(), 4);
  Put(head, uint64_t(ap->format), 2);
  Put(head, acfg.size(), 2);
  head.insert(head.end(), acfg.begin(), acfg.end());
  Put(head, uint64_t(ap->ch_layout.nb_channels), 2);
  Put(head, uint64_t(ap->sample_rate), 2);
  if (vs) {
    const AVCodecParameters* vp = vs->codecpar;
    Put(head, vm.size(), 4);
    Put(head, uint64_t(vp->format), 2);
    Put(head, vcfg.size(), 2);
    head.insert(head.end(), vcfg.begin(), vcfg.end());
    Put(head, uint64_t(vp->width), 2);
    Put(head, uint64_t(vp->height), 2);
  }

  uint64_t bytes = 0;
  uint32_t largest = 0;
  for (const Slot& s : order) {
    const Meta& m = s.video ? vm[s.i] : am[s.i];
    const uint32_t stored = m.size + 1;
    const int cls = SizeClass(stored);
    // High four bits: how many size bytes follow; low four: the picture type, 0 for audio. An IDR
    // picture with 300 stored bytes becomes 22 01 2c.
    head.push_back(uint8_t(cls << 4 | (s.video ? m.type : 0)));
    Put(head, stored, cls);
    bytes += stored;
    largest = std::max(largest, stored);
  }
  // The index counts towards the limit as well, and the test comes before the output is opened.
  bytes += head.size();
  if (bytes > Kivo::MaxFile)
    return QString("the kivo file would be %1 bytes: it must be smaller than 4 GiB").arg(bytes);

  // QSaveFile writes to a temporary file and replaces the target at commit, so a return before
  // that leaves an existing file as it was. With the fallback off, open fails where no such
  // temporary can be made instead of writing in place.
  QSaveFile file(out);
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly))
    return QString("cannot write %1: %2").arg(out, file.errorString());
  if (file.write(reinterpret_cast<const char*>(head.data()), qint64(head.size())) !=
      qint64(head.size()))
    return QString("cannot write %1: %2").arg(out, file.errorString());
  // Both spools still stand at their end after writing. One rewind is enough, because order keeps
  // each stream's packets in the sequence they were spooled.
  aspool->seek(0);
  vspool->seek(0);
  std::vector<char> buf(largest);
  for (const Slot& s : order) {
    const Meta& m = s.video ? vm[s.i] : am[s.i];
    QFile* spool = s.video ? vspool : aspool;
    buf[0] = char(m.flags);
    if (spool->read(buf.data() + 1, m.size) != qint64(m.size))
      return QString("cannot read a temporary file: %1").arg(spool->errorString());
    if (file.write(buf.data(), m.size + 1) != qint64(m.size) + 1)
      return QString("cannot write %1: %2").arg(out, file.errorString());
  }
  if (!file.commit()) return QString("cannot write %1: %2").arg(out, file.errorString());
  return QString();
}
