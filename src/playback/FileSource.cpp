/*
 * Serves a file's bytes from a descriptor and an offset kept here: Open sets both, Read advances
 * the offset, Seek only moves it, and failures return as negative AVERROR codes.
 */
#include "playback/FileSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

extern "C" {
#include <libavutil/error.h>
}

FileSource::~FileSource() {
  Close();
}

int FileSource::Open(const std::string& path) {
  Close();
  int f;
  do f = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (f < 0 && errno == EINTR);
  if (f < 0) return AVERROR(errno);
  struct stat st;
  // A directory opens read-only without an error, so it is refused here, before fd takes the
  // descriptor.
  int e = ::fstat(f, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (e != 0) {
    ::close(f);
    return AVERROR(e);
  }
  fd = f;
  pos = 0;
  return 0;
}

void FileSource::Close() {
  if (fd >= 0) ::close(fd);
  fd = -1;
  pos = 0;
}

int FileSource::Read(uint8_t* buf, int n) {
  if (fd < 0) return AVERROR(EBADF);
  if (n <= 0) return 0;
  ssize_t r;
  do r = ::pread(fd, buf, size_t(n), off_t(pos));
  while (r < 0 && errno == EINTR);
  if (r < 0) return AVERROR(errno);
  // The offset stays put, so a later call can read on if the file has grown.
  if (r == 0) return AVERROR_EOF;
  pos += r;
  return int(r);
}

int64_t FileSource::Seek(int64_t offset, int whence) {
  if (fd < 0) return AVERROR(EBADF);
  if (whence == SizeQuery || whence == SEEK_END) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return AVERROR(errno);
    if (whence == SizeQuery) return int64_t(st.st_size);
    // With 100 bytes, an offset of -10 becomes 90.
    offset += int64_t(st.st_size);
  } else if (whence == SEEK_CUR) {
    offset += pos;
  } else if (whence != SEEK_SET) {
    return AVERROR(EINVAL);
  }
  if (offset < 0) return AVERROR(EINVAL);
  // A position past the end is accepted; the next Read reports the end.
  pos = offset;
  return pos;
}
