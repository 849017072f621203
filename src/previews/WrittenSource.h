#pragma once

#include "playback/ByteSource.h"
#include "playback/FileSource.h"

#include <string>

// The part of a cache file known to be written: the file opened read-only on its own, cut at a
// limit its owner takes from the downloader's byte count. Past the limit the file looks ended,
// so the container reader never sees a byte whose write may still be under way, and nothing
// here ever waits for more.
class WrittenSource : public ByteSource {
public:
  int Open(const std::string& path);  // 0 or a negative AVERROR code
  void Close();
  bool IsOpen() const { return open; }
  void Limit(int64_t bytes) { limit = bytes; }

  int Read(uint8_t* buf, int n) override;
  // SEEK_SET moves; the size query answers the limit.
  int64_t Seek(int64_t offset, int whence) override;

private:
  FileSource file;
  bool open = false;
  int64_t pos = 0;
  int64_t limit = 0;
};
