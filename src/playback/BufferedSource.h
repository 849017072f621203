#pragma once

#include "playback/ByteSource.h"

#include <cstring>
#include <vector>

// A read buffer over a ByteSource with the positioning rules of the media library's
// buffered I/O: seeks inside the buffered window cost nothing, large reads bypass the
// buffer, and a read gathers as many bytes as the source gives until it has n or the
// source reports an end or an error. Nothing is sticky: after a short read the next
// call asks the source again, which is how bytes that arrive later get read.
class BufferedSource {
public:
  static constexpr int Capacity = 131072;

  explicit BufferedSource(ByteSource* src, int capacity = Capacity);

  int64_t Tell() const { return bufPos + (cur - buf.data()); }

  // Moves to pos; returns pos, or the source's negative error.
  int64_t Seek(int64_t pos);

  // Returns n, or fewer when the source ran out, or a negative error (AVERROR_EOF at
  // the end) when not a single byte could be read.
  int Read(uint8_t* dst, int n) {
    if (end - cur >= n && n > 0) {
      std::memcpy(dst, cur, size_t(n));
      cur += n;
      return n;
    }
    return ReadSlow(dst, n);
  }

  // The bytes buffered from the current position on, refilled when there are none: their
  // count, with *p pointing at them, for reading in place; or a negative error (AVERROR_EOF at
  // the end). Skip(n) then consumes n of them.
  int Peek(const uint8_t** p) {
    if (end > cur) {
      *p = cur;
      return int(end - cur);
    }
    return PeekSlow(p);
  }
  void Skip(int n) { cur += n; }

  // The size the source reports for itself (negative: an error).
  int64_t Size();
  int64_t Present() { return src->Present(); }

  // Drops buffered bytes so that the next read asks the source again.
  void Flush();

private:
  int ReadSlow(uint8_t* dst, int n);
  int PeekSlow(const uint8_t** p);
  // Restarts the window at Tell() with the source positioned there: 0 or the source's error.
  int Restart();
  // Refills the window at Tell(): the bytes read, 0 at the source's end, or its error.
  int Fill();

  ByteSource* src;
  std::vector<uint8_t> buf;
  const uint8_t* cur;
  const uint8_t* end;
  int64_t bufPos = 0;   // file position of buf[0]
  int64_t srcPos = -1;  // where the source stands; -1 when unknown
};
