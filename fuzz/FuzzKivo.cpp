// libFuzzer target for the kivo reader: the first input byte shapes the byte source (read
// sizes, a declared size beyond the bytes present, try-again answers), the rest is the file.
// After a successful open, reads, seeks and repositionings follow in an order drawn from
// the input, and every result is checked against the index.

#include "Check.h"
#include "playback/ByteSource.h"
#include "playback/Kivo.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/defs.h>
#include <libavutil/error.h>
}

namespace {

class Source : public ByteSource {
public:
  Source(const uint8_t* d, size_t n, uint8_t ctl) : data(d), size(int64_t(n)) {
    // The low three bits choose the largest read: 1 gives 4 bytes, 7 gives 16384, and 0 sets no
    // limit.
    chunk = (ctl & 7) ? 1 << (ctl & 7) * 2 : INT_MAX;
    extra = (ctl & 8) ? 4096 : 0;
    again = (ctl & 16) ? 3 : 0;
  }
  int Read(uint8_t* buf, int n) override {
    // With again at 3, calls 3, 6, 9 and so on fail before pos moves, so a repeated call loses no
    // bytes.
    if (again && ++reads % again == 0) return AVERROR(EAGAIN);
    if (pos >= size) return AVERROR_EOF;
    int64_t c = size - pos;
    if (c > n) c = n;
    if (c > chunk) c = chunk;
    std::memcpy(buf, data + pos, size_t(c));
    pos += c;
    return int(c);
  }
  int64_t Seek(int64_t offset, int whence) override {
    // With extra set, data runs out 4096 bytes before the size reported here.
    if (whence == SizeQuery) return size + extra;
    if (whence != SEEK_SET || offset < 0) return AVERROR(EINVAL);
    // An offset past the end is accepted; the next Read then reports the end of file.
    pos = offset;
    return 0;
  }

private:
  const uint8_t* data;
  int64_t size;
  int64_t pos = 0;
  int chunk, extra, again;
  unsigned reads = 0;
};

// Deterministic choices drawn from the input.
struct Rng {
  uint64_t s;
  uint64_t Next() {
    // Xorshift: a zero state would stay zero forever, which is why the seed has its lowest bit
    // set.
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Source src(data + 1, size - 1, data[0]);
  Kivo k(&src, 16 << (data[0] >> 5));  // 16 bytes to 2 KiB
  if (k.Open() < 0) {
    CHECK(!k.IsOpen() && k.Total() == 0 && *k.Fault());
    return 0;
  }

  const Kivo::Header& h = k.Head();
  const uint32_t total = k.Total();
  // The sum is widened to 64 bits so that counts overflowing 32 bits cannot match total by
  // wrapping.
  CHECK(total == uint64_t(h.na) + h.nv && k.Audio().size() == h.na && k.Step() > 0);
  int64_t end = 0;
  for (uint32_t i = 0; i < total; ++i) {
    const Kivo::Entry& e = k.Order()[i];
    CHECK(e.order == int32_t(i) && e.size >= 1 && e.size <= Kivo::MaxPacket);
    // Entries must lie back to back in the file; only the first may begin at any position.
    CHECK(i == 0 || e.pos == end);
    CHECK(e.ts >= 0 && e.ts <= int64_t(h.na) * k.Step());
    end = e.pos + e.size;
  }
  CHECK(uint64_t(end) <= Kivo::MaxFile);

  uint64_t seed = 0x9e3779b97f4a7c15ull;
  for (size_t i = 0; i < size; ++i) seed = (seed ^ data[i]) * 0x100000001b3ull;
  Rng rng{seed | 1};
  AVPacket* pkt = av_packet_alloc();
  // Twice the entries plus 16, capped at 256: 10 entries give 36 steps, 120 or more give 256.
  const uint32_t steps = total * 2 + 16 < 256 ? total * 2 + 16 : 256;
  for (uint32_t n = 0; n < steps; ++n) {
    const uint64_t op = rng.Next() % 10;
    if (op < 7) {
      const int32_t before = k.Next();
      const int r = k.Read(pkt);
      if (r == 0) {
        CHECK(uint32_t(before) < total && k.Next() == before + 1);
        const Kivo::Entry& e = k.Order()[uint32_t(before)];
        // An entry's size counts one byte more than the packet delivers.
        CHECK(pkt->size == int(e.size) - 1 && pkt->pts == e.ts && pkt->dts == e.ts);
        CHECK(pkt->stream_index == (e.type == 0 ? 0 : 1) && pkt->stream_index < k.Streams());
        CHECK((pkt->flags & AV_PKT_FLAG_KEY) || e.type == 1);
        // FFmpeg's bitstream readers may read past the payload, so the padding must be there and
        // zeroed.
        for (int i = 0; i < AV_INPUT_BUFFER_PADDING_SIZE; ++i) CHECK(pkt->data[pkt->size + i] == 0);
      } else {
        CHECK(k.Next() == before);
        // A negative position becomes a huge unsigned value, so -1 counts as past the end, like
        // total itself. Within range, a failure must be something other than end of file.
        CHECK(r == AVERROR_EOF ? uint32_t(before) >= total : uint32_t(before) < total);
      }
    } else if (op < 9) {
      static const int modes[] = {0, 1, 4, 16, 17, -1};
      const uint64_t v = rng.Next();
      // Reaches a fifth beyond the header's length: 10 seconds give 0 to 12000000. The added 1
      // keeps the divisor above zero when seconds is 0.
      int64_t ts = int64_t(v % (uint64_t(h.seconds) * 1200000 + 1));
      if (v % 17 == 0) ts = int64_t(v);  // anything, negative too
      CHECK(k.Seek(ts, modes[rng.Next() % 6]) == 0);
      const int32_t next = k.Next();
      if (h.video) {
        CHECK(next >= -1 && next <= int64_t(total));
        if (next >= 0 && uint32_t(next) < total) CHECK(k.Order()[uint32_t(next)].type == 2);
      } else {
        CHECK(next >= 0);
      }
    } else {
      // The remainder keeps the sign, so 5 entries give positions from -6 to 6, covering both
      // sides of the valid range.
      k.SetNext(int32_t(uint32_t(rng.Next())) % int32_t(total + 2));
      k.Flush();
    }
  }
  av_packet_free(&pkt);
  return 0;
}
