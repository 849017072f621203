#pragma once

#include <cstdint>

// Where the kivo reader gets its bytes: a plain file for the tools, the cache file
// for playback. The contract is that of a media-library custom I/O callback pair, so
// the cache layer's blocking Read/Seek fit under it unchanged.
class ByteSource {
public:
  // Passed as whence to Seek: answer the total size without moving (AVSEEK_SIZE).
  static constexpr int SizeQuery = 0x10000;

  virtual ~ByteSource() = default;

  // Reads up to n bytes at the current position and advances past them. Returns the
  // count (possibly fewer than n), AVERROR_EOF (or 0) when nothing more is there,
  // AVERROR(EAGAIN) when nothing is there yet, or another negative AVERROR code.
  virtual int Read(uint8_t* buf, int n) = 0;

  // whence SEEK_SET: move to offset; any result >= 0 means done, a negative one is
  // an error. whence SizeQuery: the size in bytes the source will have when it is
  // complete (a cache file's declared size), or a negative error. Callers only use
  // these two forms.
  virtual int64_t Seek(int64_t offset, int whence) = 0;

  // The bytes there now, from the start: less than the size while a cache file is still
  // being fetched. Bounds what a reader may set aside for what the file declares.
  virtual int64_t Present() { return Seek(0, SizeQuery); }
};
