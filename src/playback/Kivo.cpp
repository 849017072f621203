#include "playback/Kivo.h"

#include "playback/MediaLibs.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavcodec/defs.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/macros.h>
#include <libavutil/mem.h>
}

namespace {

uint32_t Be(const uint8_t* p, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

// Reads a decoder configuration of n bytes into par's extradata, padded as decoders need.
bool Extradata(BufferedSource& io, AVCodecParameters* par, int n) {
  if (n == 0) return true;
  par->extradata = static_cast<uint8_t*>(av_mallocz(size_t(n) + AV_INPUT_BUFFER_PADDING_SIZE));
  if (!par->extradata) return false;
  par->extradata_size = n;
  return io.Read(par->extradata, n) == n;
}

// The size's byte count after an index entry's lead byte.
int Width(int lead) {
  const int cls = lead >> 4;
  return cls >= 1 && cls <= 3 ? cls : 4;
}

AVRational Rate(uint32_t count, uint32_t seconds) {
  AVRational r{0, 1};
  av_reduce(&r.num, &r.den, count, seconds, INT_MAX);
  return r;
}

}  // namespace

Kivo::Kivo(ByteSource* src, int buffer) : io(src, buffer) {}

Kivo::~Kivo() {
  Close();
}

void Kivo::Close() {
  for (Stream& s : streams) {
    if (s.par) Av().avcodec_parameters_free(&s.par);
    s = Stream();
  }
  for (AVBufferPool*& pool : pools) av_buffer_pool_uninit(&pool);  // lent buffers keep theirs
  std::vector<Entry>().swap(order);
  std::vector<uint32_t>().swap(audio);
  std::vector<uint32_t>().swap(keys);
  head = Header();
  open = false;
  total = 0;
  next = 0;
  step = 0;
  window = 0;
  known = -1;
  io.Flush();
}

int Kivo::Fail(int code, const char* why) {
  fault = why;
  return code;
}

int Kivo::Open() {
  Close();
  fault = "";
  int r;
  try {
    r = Parse();
  } catch (const std::bad_alloc&) {
    r = Fail(AVERROR(ENOMEM), "out of memory for the index");
  }
  if (r < 0) {
    Close();
    return r;
  }
  open = true;
  next = 0;
  return 0;
}

int Kivo::Parse() {
  if (!MediaLibs::Load()) return Fail(AVERROR(ENOSYS), "the media libraries cannot be loaded");
  known = io.Size();
  if (known < 0 || io.Seek(0) != 0) return Fail(AVERROR_EXIT, "the input cannot be read");

  uint8_t h[18];
  if (io.Read(h, 18) != 18) return Fail(AVERROR_EXIT, "the header is truncated");
  if (std::memcmp(h, Magic, 4) != 0) return Fail(AVERROR_INVALIDDATA, "not a kivo file");
  head.reserved = h[4];
  head.video = h[5];
  head.seconds = Be(h + 6, 4);
  head.na = Be(h + 10, 4);
  head.sampleFormat = int(Be(h + 14, 2));
  const int ea = int(Be(h + 16, 2));
  // Both divide in the derivations; a step of 0 would divide in every seek.
  if (head.seconds == 0) return Fail(AVERROR_INVALIDDATA, "the duration is 0");
  if (head.na == 0) return Fail(AVERROR_INVALIDDATA, "there are no audio packets");
  step = int64_t(head.seconds) * 1000000 / head.na;
  if (step == 0) return Fail(AVERROR_INVALIDDATA, "more audio packets than microseconds");
  window = 5 * uint64_t(head.na / head.seconds);

  Stream& as = streams[0];
  if (!(as.par = Av().avcodec_parameters_alloc())) return Fail(AVERROR(ENOMEM), "out of memory");
  if (!Extradata(io, as.par, ea) || io.Read(h, 4) != 4)
    return Fail(AVERROR_EXIT, "the header is truncated");
  head.channels = int(Be(h, 2));
  head.sampleRate = int(Be(h + 2, 2));
  as.par->codec_type = AVMEDIA_TYPE_AUDIO;
  as.par->codec_id = AV_CODEC_ID_AAC;
  as.par->codec_tag = MKTAG('m', 'p', '4', 'a');
  as.par->format = head.sampleFormat;
  as.par->sample_rate = head.sampleRate;
  if (head.channels > 0) av_channel_layout_default(&as.par->ch_layout, head.channels);
  as.rate = Rate(head.na, head.seconds);
  as.duration = Duration();

  if (head.video) {
    if (io.Read(h, 8) != 8) return Fail(AVERROR_EXIT, "the header is truncated");
    head.nv = Be(h, 4);
    head.pixelFormat = int(Be(h + 4, 2));
    const int ev = int(Be(h + 6, 2));
    Stream& vs = streams[1];
    if (!(vs.par = Av().avcodec_parameters_alloc())) return Fail(AVERROR(ENOMEM), "out of memory");
    if (!Extradata(io, vs.par, ev) || io.Read(h, 4) != 4)
      return Fail(AVERROR_EXIT, "the header is truncated");
    head.width = int(Be(h, 2));
    head.height = int(Be(h + 2, 2));
    vs.par->codec_type = AVMEDIA_TYPE_VIDEO;
    vs.par->codec_id = AV_CODEC_ID_H264;
    vs.par->codec_tag = MKTAG('a', 'v', 'c', '1');
    vs.par->format = head.pixelFormat;
    vs.par->width = head.width;
    vs.par->height = head.height;
    vs.rate = Rate(head.nv, head.seconds);
    vs.duration = Duration();
  }

  // Every entry takes at least two index bytes and one stored byte: refuse counts that
  // cannot be there before reserving room for them.
  const uint64_t count = uint64_t(head.na) + head.nv;
  const uint64_t indexAt = uint64_t(io.Tell());
  if (indexAt + 3 * count > MaxFile)
    return Fail(AVERROR_INVALIDDATA, "the packet counts exceed the format's limits");
  if (indexAt + 2 * count > uint64_t(known)) return Fail(AVERROR_EXIT, "the index is truncated");
  // Room for the entries whose index bytes are there now: a cache file declares its whole
  // size long before it holds it, so the counts alone could ask for tens of gigabytes.
  const int64_t present = io.Present();
  const uint64_t fit = present > int64_t(indexAt) ? (uint64_t(present) - indexAt) / 2 : 0;
  // Filled through pointers, not push_back, whose reload of the vector's end after every
  // store made this loop a third slower. They grow only as entries are read, in case the file
  // grows under the reader.
  order.resize(std::min(count, fit));
  audio.resize(std::min<uint64_t>(head.na, fit));
  Entry* entries = order.data();
  uint64_t room = order.size();
  uint32_t* audios = audio.data();
  uint32_t na = 0;

  uint64_t rel = 0;  // offset from the first packet
  int64_t t = 0;
  uint32_t nv = 0;
  for (uint64_t j = 0; j < count; ++j) {
    // An entry is read in place from the buffer; one that straddles the buffer's end is
    // gathered.
    const uint8_t* at;
    uint8_t e[5];
    if (io.Peek(&at) < 5) {
      if (io.Read(e, 1) != 1) return Fail(AVERROR_EXIT, "the index is truncated");
      const int w = Width(e[0]);
      if (io.Read(e + 1, w) != w) return Fail(AVERROR_EXIT, "the index is truncated");
      at = e;
    } else {
      io.Skip(1 + Width(at[0]));
    }
    const int lead = at[0];
    const int width = Width(lead);
    const uint32_t size = Be(at + 1, width);
    // Size 0 has no flags byte; 2^29 and more does not fit the size field.
    if (size == 0) return Fail(AVERROR_INVALIDDATA, "a packet has size 0");
    if (size > MaxPacket) return Fail(AVERROR_INVALIDDATA, "a packet is too large");
    if (j == room) {
      order.resize(std::min(count, std::max<uint64_t>(2 * j, 1024)));
      entries = order.data();
      room = order.size();
    }
    const int low = lead & 15;
    Entry& en = entries[j];
    en.pos = int64_t(rel);
    en.ts = t;
    en.size = size;
    en.order = int32_t(j);
    if (low == 0) {
      if (na == head.na)
        return Fail(AVERROR_INVALIDDATA, "the index has more audio packets than declared");
      if (na == audio.size()) {
        audio.resize(std::min<uint64_t>(head.na, std::max<uint64_t>(2 * uint64_t(na), 1024)));
        audios = audio.data();
      }
      en.type = 0;
      audios[na++] = uint32_t(j);
      t += step;
    } else {
      // Types 1..3 only: a video entry of type 0 would be delivered as audio.
      if (nv == head.nv)
        return Fail(AVERROR_INVALIDDATA, "the index has more video packets than declared");
      if (low > 3) return Fail(AVERROR_INVALIDDATA, "a video packet has no valid type");
      en.type = uint32_t(low);
      ++nv;
      if (low == 2) keys.push_back(uint32_t(j));
    }
    rel += size;
  }

  // Every seek lands on a seek point; without one the rewind at the end would find nothing
  // to play and start over at once, forever.
  if (head.video && keys.empty()) return Fail(AVERROR_INVALIDDATA, "the video has no seek point");

  const uint64_t dataAt = uint64_t(io.Tell());
  if (dataAt + rel > MaxFile) return Fail(AVERROR_INVALIDDATA, "the packets reach past 4 GiB");
  for (Entry& en : order) en.pos += int64_t(dataAt);
  total = uint32_t(count);
  return 0;
}

AVBufferRef* Kivo::Buffer(size_t size) {
  // Pools of power-of-two sizes: packets recycle their buffers instead of allocating
  // twice each (buffer and its reference); at most half of a buffer goes unused. Larger
  // packets are rare (key pictures of big films) and get a buffer of their own size: rounded
  // up and kept in a pool until the file closes, one of 2^29 bytes would hold 1 GiB.
  if (size > kPooled) return av_buffer_alloc(size);
  int cls = 0;
  while ((size_t(1) << (cls + 10)) < size) ++cls;
  AVBufferPool*& pool = pools[cls];
  if (!pool && !(pool = av_buffer_pool_init(size_t(1) << (cls + 10), nullptr))) return nullptr;
  return av_buffer_pool_get(pool);
}

int Kivo::Read(AVPacket* pkt) {
  if (uint32_t(next) >= total) return AVERROR_EOF;
  const Entry& e = order[uint32_t(next)];
  if (io.Tell() != e.pos) {
    int64_t r = io.Seek(e.pos);
    if (r != e.pos) return r < 0 ? int(r) : -1;
  }
  const int size = int(e.size);
  // A packet that does not fit in what the source will ever hold can never complete;
  // retrying it would spin forever.
  if (e.pos + size > known) {
    known = io.Size();
    if (e.pos + size > known)
      return known < 0 ? int(known)
                       : Fail(AVERROR_INVALIDDATA, "a packet reaches past the end of the input");
  }
  std::unique_ptr<AVBufferRef, void (*)(AVBufferRef*)> buf(
      Buffer(size_t(size) + AV_INPUT_BUFFER_PADDING_SIZE),
      [](AVBufferRef* b) { av_buffer_unref(&b); });
  if (!buf) return AVERROR(ENOMEM);
  const int r = io.Read(buf->data, size);
  if (r != size) {
    if (r < 0 && r != AVERROR_EOF) return r;
    known = io.Size();
    if (known >= 0 && e.pos + size > known)
      return Fail(AVERROR_INVALIDDATA, "a packet reaches past the end of the input");
    return AVERROR(EAGAIN);
  }
  std::memset(buf->data + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);

  Av().av_packet_unref(pkt);
  pkt->buf = buf.release();
  pkt->data = pkt->buf->data + 1;
  pkt->size = size - 1;
  pkt->stream_index = e.type == 0 ? 0 : 1;
  pkt->pts = pkt->dts = e.ts;
  pkt->flags = pkt->buf->data[0] | (e.type != 1 ? AV_PKT_FLAG_KEY : 0);
  pkt->pos = e.pos;
  pkt->time_base = streams[0].timeBase;
  ++next;
  return 0;
}

int Kivo::Seek(int64_t ts, int mode) {
  if (!open) return 0;
  const uint64_t a = uint64_t(ts) / uint64_t(step);
  if (!head.video) {
    // Beyond the 32-bit position a truncated value would land on a real packet.
    next = a > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(a);
    return 0;
  }
  const int64_t j = audio[size_t(std::min<uint64_t>(a, head.na - 1))];
  auto up = std::upper_bound(keys.begin(), keys.end(), uint32_t(j));
  const int64_t back = up == keys.begin() ? -1 : int64_t(*(up - 1));
  auto lo = std::lower_bound(keys.begin(), keys.end(), uint32_t(j));
  const int64_t fwd = lo == keys.end() ? int64_t(total) : int64_t(*lo);

  int64_t cand;
  if (mode == Forward)  // next + W in unsigned 64-bit arithmetic, as the fields are typed
    cand = back == -1 || uint64_t(int64_t(next)) + window < uint64_t(back) ? back : fwd;
  else if (mode == Backward)
    cand = int64_t(next) - int64_t(window) > fwd ? fwd : back;
  else
    cand = fwd - j > j - back ? back : fwd;

  if (cand == -1)
    next = int32_t(fwd);
  else if (total >= 100 && cand > int64_t(total - 100))
    next = int32_t(back);
  else
    next = int32_t(cand);
  return 0;
}
