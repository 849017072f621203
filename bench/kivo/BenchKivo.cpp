// Opening a kivo file (index included) and reading all its packets, against libavformat
// opening and demuxing the same streams from an MP4 with faststart, in the same run.
//   kivo_bench FILE.kivo FILE.mp4 [runs]
// Runs alternate which side goes first; medians and their ratios are printed. Every run checks
// that both readers delivered the same number of packets and bytes: a reader that skipped
// packets would otherwise look fast.

#include "playback/FileSource.h"
#include "playback/Kivo.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Result {
  double open = 0;  // ms
  double read = 0;  // ms, all packets after the open
  int64_t bytes = 0;
  int64_t packets = 0;
};

bool ReadKivo(const char* path, bool demux, Result& r) {
  const auto t0 = Clock::now();
  FileSource src;
  if (src.Open(path) < 0) return false;
  Kivo k(&src);
  if (k.Open() < 0) return false;
  const auto t1 = Clock::now();
  r.open = Ms(t0, t1);
  if (!demux) return true;
  AVPacket* pkt = av_packet_alloc();
  int e;
  while ((e = k.Read(pkt)) == 0) {
    r.bytes += pkt->size;
    ++r.packets;
    av_packet_unref(pkt);
  }
  av_packet_free(&pkt);
  r.read = Ms(t1, Clock::now());
  return e == AVERROR_EOF;
}

bool ReadMp4(const char* path, bool demux, Result& r) {
  const auto t0 = Clock::now();
  AVFormatContext* fc = nullptr;
  if (avformat_open_input(&fc, path, nullptr, nullptr) < 0) return false;
  if (avformat_find_stream_info(fc, nullptr) < 0) return false;
  const auto t1 = Clock::now();
  r.open = Ms(t0, t1);
  int e = AVERROR_EOF;
  if (demux) {
    AVPacket* pkt = av_packet_alloc();
    while ((e = av_read_frame(fc, pkt)) == 0) {
      r.bytes += pkt->size;
      ++r.packets;
      av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    r.read = Ms(t1, Clock::now());
  }
  avformat_close_input(&fc);
  return e == AVERROR_EOF;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kivo_bench FILE.kivo FILE.mp4 [runs]\n");
    return 1;
  }
  av_log_set_level(AV_LOG_QUIET);
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
  const int opens = runs * 5;

  std::vector<double> ko, mo, kr, mr;
  Result k, m;
  for (int i = 0; i < opens; ++i) {  // opens alone: cheap, so more of them
    Result a, b;
    const bool ok = i % 2 ? (ReadMp4(argv[2], false, b) && ReadKivo(argv[1], false, a))
                          : (ReadKivo(argv[1], false, a) && ReadMp4(argv[2], false, b));
    if (!ok) {
      std::fprintf(stderr, "kivo_bench: cannot open the files\n");
      return 1;
    }
    ko.push_back(a.open);
    mo.push_back(b.open);
  }
  for (int i = 0; i < runs; ++i) {
    Result a, b;
    const bool ok = i % 2 ? (ReadMp4(argv[2], true, b) && ReadKivo(argv[1], true, a))
                          : (ReadKivo(argv[1], true, a) && ReadMp4(argv[2], true, b));
    if (!ok) {
      std::fprintf(stderr, "kivo_bench: cannot read all packets\n");
      return 1;
    }
    if (a.packets != b.packets || a.bytes != b.bytes) {
      std::fprintf(stderr,
                   "kivo_bench: the readers disagree: kivo %" PRId64 " packets (%" PRId64
                   " bytes), mp4 %" PRId64 " packets (%" PRId64 " bytes)\n",
                   a.packets, a.bytes, b.packets, b.bytes);
      return 1;
    }
    kr.push_back(a.read);
    mr.push_back(b.read);
    k = a;
    m = b;
  }
  const double kOpen = Median(ko), mOpen = Median(mo);
  const double kRate = k.bytes / 1e6 / (Median(kr) / 1e3),
               mRate = m.bytes / 1e6 / (Median(mr) / 1e3);
  std::printf("packets   kivo %" PRId64 " (%" PRId64 " bytes)  mp4 %" PRId64 " (%" PRId64
              " bytes)\n",
              k.packets, k.bytes, m.packets, m.bytes);
  std::printf("open      kivo %.2f ms  mp4 %.2f ms  (medians of %d)  ratio %.1fx  (goal >= 10x)\n",
              kOpen, mOpen, opens, mOpen / kOpen);
  std::printf(
      "demux     kivo %.0f MB/s (%.0f ms)  mp4 %.0f MB/s (%.0f ms)  (medians of %d)  "
      "ratio %.2fx  (goal >= 3x)\n",
      kRate, Median(kr), mRate, Median(mr), runs, kRate / mRate);
  return 0;
}
