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
    // Buffer exhausted: restart the window at the current position.
    const int64_t pos = Tell();
    bufPos = pos;
    cur = end = buf.data();
    if (srcPos != pos) {
      srcPos = -1;
      int64_t r = src->Seek(pos, SEEK_SET);
      if (r < 0) {
        err = int(r);
        break;
      }
      srcPos = pos;
    }
    const bool direct = n - got >= cap;
    uint8_t* into = direct ? dst + got : buf.data();
    srcPos = -1;
    int r = src->Read(into, direct ? n - got : cap);
    if (r <= 0) {
      if (r < 0) err = r;
      break;
    }
    srcPos = pos + r;
    if (direct) {
      got += r;
      bufPos = pos + r;
    } else {
      end = buf.data() + r;
    }
  }
  return got > 0 ? got : err;
}
