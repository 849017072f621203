#pragma once

#include "playback/ByteSource.h"

#include <string>

// A plain file read with positioned reads; its size is the file's current size.
class FileSource : public ByteSource {
public:
  FileSource() = default;
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  int Open(const std::string& path);  // 0 or a negative AVERROR code
  void Close();

  int Read(uint8_t* buf, int n) override;
  int64_t Seek(int64_t offset, int whence) override;

private:
  int fd = -1;
  int64_t pos = 0;
};
