#pragma once

#include "playback/BufferedSource.h"

#include <cstdint>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/codec_par.h>
#include <libavcodec/packet.h>
#include <libavutil/buffer.h>
#include <libavutil/rational.h>
}

// Reader of the kivo container: one AAC stream, optionally one H.264 stream, a complete
// packet index, then the packets. Timestamps are derived from the interleaving: the k-th
// audio packet is at k * step, a video packet at the time of the audio packet after it.
// Driven directly by its owner (no demuxer registration); results follow the media
// library's conventions: 0, AVERROR_EOF, AVERROR(EAGAIN) or another negative code.
class Kivo {
public:
  // Seek modes; any other value seeks to the nearest seek point.
  enum Mode { Backward = 1, Forward = 16 };

  // The first bytes of every kivo file.
  static constexpr char Magic[5] = "mp4s";
  // Limits of the format: offsets are 32-bit, sizes fit 30 signed bits.
  static constexpr uint64_t MaxFile = 0xFFFFFFFFull;  // the last byte's offset + 1
  static constexpr uint32_t MaxPacket = (1u << 29) - 1;

  struct Entry {
    int64_t pos;         // byte offset of the stored packet (flags byte first)
    int64_t ts;          // derived timestamp, microseconds
    uint32_t type : 2;   // 0 audio; 1 plain, 2 seek point, 3 other key picture
    uint32_t size : 30;  // stored size, flags byte included
    int32_t order;       // position in file order
    // Left unset: the open writes every field of every entry, and a vector of millions of
    // them is not cleared first.
    Entry() {}
  };

  struct Header {
    int reserved = 0;
    int video = 0;         // the video flag as stored
    uint32_t seconds = 0;  // D_s
    uint32_t na = 0;
    uint32_t nv = 0;
    int sampleFormat = 0;
    int channels = 0;
    int sampleRate = 0;
    int pixelFormat = 0;
    int width = 0;
    int height = 0;
  };

  struct Stream {
    AVCodecParameters* par = nullptr;
    AVRational timeBase{1, 1000000};
    AVRational rate{0, 1};  // average and real frame rate
    int64_t start = 0;
    int64_t duration = 0;
  };

  // buffer: the read buffer's size; tests and the fuzzer use small ones.
  explicit Kivo(ByteSource* src, int buffer = BufferedSource::Capacity);
  ~Kivo();
  Kivo(const Kivo&) = delete;
  Kivo& operator=(const Kivo&) = delete;

  // Parses the header and the whole index. AVERROR_EXIT when the input ends (or fails)
  // inside them, AVERROR_INVALIDDATA for a file that breaks the format.
  int Open();
  void Close();
  bool IsOpen() const { return open; }
  // What made the last Open or Read fail, in words for people.
  const char* Fault() const { return fault; }

  // The packet at Next(); pkt is replaced. AVERROR_EOF past the last packet;
  // AVERROR(EAGAIN) while the packet's bytes are not all there yet (Next() is kept).
  int Read(AVPacket* pkt);

  // Repositions Next() to a seek point for ts (microseconds); always 0.
  int Seek(int64_t ts, int mode);

  // Forgets buffered bytes, after the bytes under the reader have changed.
  void Flush() { io.Flush(); }

  int Streams() const { return open ? (head.video ? 2 : 1) : 0; }
  const Stream& Info(int i) const { return streams[i]; }
  int64_t Duration() const { return int64_t(head.seconds) * 1000000; }
  const Header& Head() const { return head; }
  const std::vector<Entry>& Order() const { return order; }
  // File-order positions of the audio packets, in their order.
  const std::vector<uint32_t>& Audio() const { return audio; }
  // File-order positions of the seek points (type 2), ascending.
  const std::vector<uint32_t>& Keys() const { return keys; }
  uint32_t Total() const { return total; }
  int64_t Step() const { return step; }
  uint64_t Window() const { return window; }
  int32_t Next() const { return next; }
  void SetNext(int32_t n) { next = n; }

private:
  int Parse();
  int Fail(int code, const char* why);
  AVBufferRef* Buffer(size_t size);

  BufferedSource io;
  int64_t known = -1;  // the source's size when last asked
  bool open = false;
  const char* fault = "";
  Header head;
  Stream streams[2];
  std::vector<Entry> order;
  std::vector<uint32_t> audio;
  std::vector<uint32_t> keys;                         // positions of type 2 entries, ascending
  static constexpr size_t kPooled = size_t(1) << 20;  // the largest pooled buffer
  AVBufferPool* pools[11] = {};                       // packet buffers of 1 KiB << i bytes
  uint32_t total = 0;
  int32_t next = 0;
  int64_t step = 0;     // D_a
  uint64_t window = 0;  // W
};
