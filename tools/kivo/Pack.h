#pragma once

#include <QString>

#include <cstdint>
#include <vector>

struct AVFormatContext;
struct AVPacket;
struct AVStream;
struct AVBSFContext;
class QFile;
class QTemporaryFile;
class Avc;

// Turns a media file with one AAC stream and at most one H.264 stream into a kivo file.
// Payloads are spooled to two temporary files beside the output while the input is read,
// because the index (which needs every size) precedes the packets.
class Pack {
public:
  Pack();
  ~Pack();
  Pack(const Pack&) = delete;
  Pack& operator=(const Pack&) = delete;

  // Empty on success, otherwise the reason the input was refused or the output failed.
  QString Run(const QString& in, const QString& out);

private:
  struct Meta {
    int64_t time;   // audio: pts in the stream's time base; video: decoding time
    uint32_t size;  // payload bytes
    uint8_t flags;
    uint8_t type;
    int64_t duration;
  };

  QString Open(const QString& in);
  QString Take(AVPacket* pkt);
  QString Audio(AVPacket* pkt);
  QString Video(AVPacket* pkt);
  QString Spool(QFile* f, const uint8_t* data, size_t size);
  QString Check();
  QString Write(const QString& out);

  AVFormatContext* fc = nullptr;
  AVStream* as = nullptr;
  AVStream* vs = nullptr;
  AVBSFContext* adts = nullptr;  // ADTS headers to a configuration record
  Avc* avc = nullptr;            // set when the video is an Annex B byte stream
  int lengthSize = 4;
  QTemporaryFile* aspool = nullptr;
  QTemporaryFile* vspool = nullptr;
  std::vector<Meta> am, vm;
  std::vector<uint8_t> acfg, vcfg;
  std::vector<uint8_t> scratch;
  uint32_t seconds = 0;
  int64_t step = 0;
};
