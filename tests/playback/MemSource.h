#pragma once

#include "playback/ByteSource.h"

#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

extern "C" {
#include <libavutil/error.h>
}

// Bytes in memory standing in for a cache file: only the first `avail` bytes are there,
// the size answered is `declared`, reads give at most `chunk` bytes, and faults can be set.
class MemSource : public ByteSource {
public:
  explicit MemSource(const QByteArray& bytes)
      : data(bytes), avail(bytes.size()), declared(bytes.size()) {}

  int Read(uint8_t* buf, int n) override {
    ++reads;
    if (throwRead) throw std::runtime_error("stop");
    if (readError) return readError;
    const int64_t left = std::min<int64_t>(avail, data.size()) - pos;
    if (left <= 0) return AVERROR_EOF;
    const int c = int(std::min<int64_t>({left, n, chunk}));
    std::memcpy(buf, data.constData() + pos, size_t(c));
    pos += c;
    return c;
  }

  int64_t Seek(int64_t offset, int whence) override {
    if (whence == SizeQuery) return declared;
    if (seekError) return seekError;
    if (whence != SEEK_SET) return AVERROR(EINVAL);
    pos = offset;
    return 0;
  }

  int64_t Present() override { return std::min<int64_t>(avail, data.size()); }

  QByteArray data;
  int64_t avail;
  int64_t declared;
  int64_t pos = 0;
  int chunk = 1 << 30;
  int readError = 0;
  int seekError = 0;
  bool throwRead = false;
  int reads = 0;
};
