/*
 * Serves reads from a memory window and turns to the source when the window runs out or a seek
 * leaves it. bufPos plus the cursor's offset is the logical position, while srcPos tracks where
 * the source itself stands. Before a call that moves the source, srcPos becomes -1, so a failure
 * or exception forces a fresh seek next time.
 */
#include "playback/BufferedSource.h"

#include <algorithm>
#include <cstdio>

extern "C" {
#include <libavutil/error.h>
}

BufferedSource::BufferedSource(ByteSource* source, int capacity)
    : src(source), buf(size_t(std::max(capacity, 16))), cur(buf.data()), end(buf.data()) {}

int64_t BufferedSource::Seek(int64_t pos) {
  if (pos < 0) return AVERROR(EINVAL);
  // The window's end counts as inside: with bufPos 1000 and 500 bytes buffered, a seek to 1500
  // just moves the cursor to the end.
  if (pos >= bufPos && pos <= bufPos + (end - buf.data())) {
    cur = buf.data() + (pos - bufPos);
    return pos;
  }
  // The source may throw (the cache layer's stop); leave a consistent empty window.
  bufPos = Tell();
  cur = end = buf.data();
  srcPos = -1;
  int64_t r = src->Seek(pos, SEEK_SET);
  if (r < 0) return r;
  srcPos = pos;
  bufPos = pos;
  return pos;
}

int64_t BufferedSource::Size() {
  return src->Seek(0, ByteSource::SizeQuery);
}

void BufferedSource::Flush() {
  bufPos = Tell();
  cur = end = buf.data();
}

int BufferedSource::Restart() {
  const int64_t pos = Tell();
  bufPos = pos;
  cur = end = buf.data();
  // After sequential reads the source already stands here, which saves the seek.
  if (srcPos == pos) return 0;
  // The source may throw (the cache layer's stop); the window is consistent and empty.
  srcPos = -1;
  const int64_t r = src->Seek(pos, SEEK_SET);
  if (r < 0) return int(r);
  srcPos = pos;
  return 0;
}

int BufferedSource::Fill() {
  if (int e = Restart(); e < 0) return e;
  const int64_t pos = bufPos;
  srcPos = -1;
  const int r = src->Read(buf.data(), int(buf.size()));
  if (r > 0) {
    srcPos = pos + r;
    end = buf.data() + r;
  }
  return r;
}

int BufferedSource::PeekSlow(const uint8_t** p) {
  const int r = Fill();
  if (r <= 0) return r < 0 ? r : AVERROR_EOF;
  *p = cur;
  return r;
}

int BufferedSource::ReadSlow(uint8_t* dst, int n) {
  if (n <= 0) return 0;
  const int cap = int(buf.size());
  int got = 0;
  int err = AVERROR_EOF;
  while (got < n) {
    if (end > cur) {
      int c = int(std::min<ptrdiff_t>(end - cur, n - got));
      std::memcpy(dst + got, cur, size_t(c));
      cur += c;
      got += c;
      continue;
    }
    // With a capacity of 131072, a request for 200000 bytes that finds 50000 buffered copies those
    // first; the remaining 150000 are read straight into dst.
    if (n - got < cap) {
      const int r = Fill();
      if (r <= 0) {
        if (r < 0) err = r;
        break;
      }
      continue;
    }
    // Large reads bypass the buffer.
    if (int e = Restart(); e < 0) {
      err = e;
      break;
    }
    const int64_t pos = bufPos;
    srcPos = -1;
    const int r = src->Read(dst + got, n - got);
    if (r <= 0) {
      if (r < 0) err = r;
      break;
    }
    srcPos = pos + r;
    got += r;
    bufPos = pos + r;
  }
  // A partial count hides the error that ended the loop; it shows up later only if the source
  // reports it again.
  return got > 0 ? got : err;
}
