/*
 * Clips reads of a file at a movable limit; Read and Seek both update pos, which decides how much
 * may still be read.
 */
#include "previews/WrittenSource.h"

#include <algorithm>
#include <cstdio>

extern "C" {
#include <libavutil/error.h>
}

int WrittenSource::Open(const std::string& path) {
  pos = 0;
  const int r = file.Open(path);
  open = r == 0;
  return r;
}

void WrittenSource::Close() {
  file.Close();
  open = false;
  pos = 0;
  limit = 0;
}

int WrittenSource::Read(uint8_t* buf, int n) {
  if (pos >= limit) return AVERROR_EOF;
  const int r = file.Read(buf, int(std::min<int64_t>(n, limit - pos)));
  if (r > 0) pos += r;
  return r;
}

int64_t WrittenSource::Seek(int64_t offset, int whence) {
  if (whence == SizeQuery) return limit;
  if (whence != SEEK_SET) return AVERROR(EINVAL);
  const int64_t r = file.Seek(offset, SEEK_SET);
  // A target past the limit is accepted: the next Read then reports the end of the file.
  if (r >= 0) pos = r;
  return r;
}
