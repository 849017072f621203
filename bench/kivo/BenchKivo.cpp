// Opening a kivo file (index included) and reading all its packets, against libavformat
// opening and demuxing the same streams from an MP4 with faststart, in the same run, twice:
// warm (both files in the page cache) and cold (each file's cached pages dropped with
// posix_fadvise(DONTNEED) before every measurement, so the reads reach the disk).
//   kivo_bench FILE.kivo FILE.mp4 [runs]
// Runs alternate which side goes first; medians and their ratios are printed, as lines
// "kivo_open_warm: ratio (goal ...)" and so on. Beside the demuxers, two floors of the same
// bytes, without goals: the file read alone, and the packets read straight into padded slots
// (the least a reader that hands out decodable packets must do); mp4's time over each is the
// most any such reader could gain on it. Every run checks that both readers delivered
// the same number of packets and bytes: a reader that skipped packets would otherwise look
// fast.
// Both opens build an index of the whole file in ~13 MB of memory. Whether that memory is
// fresh from the kernel or recycled by the allocator decides the kivo open's time: first
// touches cost 0.2 to 20 microseconds a page depending on the machine (the most on virtual
// machines that hand freed memory back to their host), and glibc's choice between the two moves
// with what the previous run freed. So the goals are measured with the allocator keeping freed
// memory (the state of a player that has opened files before), and the opens on fresh memory
// are printed beside them with this machine's first-touch cost, without a goal.

#include "playback/FileSource.h"
#include "playback/Kivo.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Drops the file's pages from the page cache; false when the kernel was not asked.
bool Drop(const char* path) {
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return false;
  const bool ok = fdatasync(fd) == 0 && posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
  close(fd);
  return ok;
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

// The floor of any reader that delivers every byte: the whole file read in blocks of the
// kivo reader's buffer size, nothing parsed and nothing copied further.
bool ReadBytes(const char* path, Result& r) {
  const auto t0 = Clock::now();
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<uint8_t> block(BufferedSource::Capacity);
  ssize_t n;
  while ((n = pread(fd, block.data(), block.size(), off_t(r.bytes))) > 0) r.bytes += n;
  close(fd);
  r.read = Ms(t0, Clock::now());
  return n == 0;
}

// The floor of a reader that hands out packets as the decoders take them, each in a buffer of
// its own with zeroed padding after it: the packets read straight into padded slots of pooled
// 1 MiB blocks, up to 1,024 packets a read (preadv), one reference to the block per packet.
bool ReadSlots(const char* path, const std::vector<Kivo::Entry>& order, Result& r) {
  // A packet's room: its bytes and the padding, rounded up to a cache line.
  const auto slot = [](size_t size) {
    return (size + AV_INPUT_BUFFER_PADDING_SIZE + 63) & ~size_t(63);
  };
  constexpr size_t kBlock = size_t(1) << 20;
  constexpr int kMost = 1024;
  const auto t0 = Clock::now();
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  AVBufferPool* pool = av_buffer_pool_init(kBlock, nullptr);
  std::vector<iovec> iov(kMost);
  bool ok = pool != nullptr;
  for (size_t j = 0; ok && j < order.size();) {
    const size_t first = j;
    size_t used = 0, want = 0;
    int n = 0;
    AVBufferRef* block = nullptr;
    if (slot(order[j].size) > kBlock) {  // a packet larger than a block gets a buffer of its own
      block = av_buffer_alloc(order[j].size + AV_INPUT_BUFFER_PADDING_SIZE);
      if (!block) break;
      iov[n++] = {block->data, order[j].size};
      std::memset(block->data + order[j].size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
      want = order[j++].size;
    } else {
      if (!(block = av_buffer_pool_get(pool))) break;
      for (; j < order.size() && n < kMost; ++j) {
        const size_t size = order[j].size;
        const size_t room = slot(size);
        if (used + room > kBlock) break;
        iov[n++] = {block->data + used, size};
        std::memset(block->data + used + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
        used += room;
        want += size;
      }
    }
    ok = preadv(fd, iov.data(), n, off_t(order[first].pos)) == ssize_t(want);
    for (int i = 0; ok && i < n; ++i) {
      AVBufferRef* packet = av_buffer_ref(block);
      ok = packet != nullptr;
      r.bytes += int64_t(iov[size_t(i)].iov_len) - 1;  // the flags byte is not the packet's
      ++r.packets;
      av_buffer_unref(&packet);
    }
    av_buffer_unref(&block);
  }
  av_buffer_pool_uninit(&pool);
  close(fd);
  r.read = Ms(t0, Clock::now());
  return ok && r.packets == int64_t(order.size());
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

void PrintOpens(const char* what, const std::vector<double>& ko, const std::vector<double>& mo) {
  std::printf("%-9s kivo %.2f ms (%.2f to %.2f)  mp4 %.2f ms (%.2f to %.2f)  (medians of %zu)\n",
              what, Median(ko), *std::min_element(ko.begin(), ko.end()),
              *std::max_element(ko.begin(), ko.end()), Median(mo),
              *std::min_element(mo.begin(), mo.end()), *std::max_element(mo.begin(), mo.end()),
              ko.size());
}

// Microseconds to touch a page of memory fresh from the kernel: the median of 9 mappings of
// 16 MiB.
double FirstTouch() {
  constexpr size_t kBytes = size_t(16) << 20;
  const long page = sysconf(_SC_PAGESIZE);
  std::vector<double> us;
  for (int i = 0; i < 9; ++i) {
    void* m = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return -1;
    const auto t0 = Clock::now();
    for (size_t o = 0; o < kBytes; o += size_t(page)) static_cast<volatile char*>(m)[o] = 1;
    us.push_back(Ms(t0, Clock::now()) * 1e3 / double(kBytes / size_t(page)));
    munmap(m, kBytes);
  }
  return Median(us);
}

// Opens only, both readers alternating, with every large allocation fresh from the kernel.
void Fresh(const char* kivo, const char* mp4, int opens) {
  std::vector<double> ko, mo;
  for (int i = 0; i < opens; ++i) {
    Result a, b;
    if (i % 2) {
      ReadMp4(mp4, false, b);
      ReadKivo(kivo, false, a);
    } else {
      ReadKivo(kivo, false, a);
      ReadMp4(mp4, false, b);
    }
    ko.push_back(a.open);
    mo.push_back(b.open);
  }
  std::printf("== warm, fresh memory (no goal)\n");
  PrintOpens("open", ko, mo);
  std::printf("first touch of fresh memory: %.2f us a page\n", FirstTouch());
  std::fflush(stdout);
}

// Runs both readers opens times (open only) and runs times (open and every packet), alternating
// which goes first, and prints the medians; cold drops each file's cached pages before each
// of its measurements. false after a failure, which is on standard error.
bool Measure(const char* kivo, const char* mp4, const std::vector<Kivo::Entry>& order, int opens,
             int runs, bool cold) {
  const char* how = cold ? "cold" : "warm";
  std::printf("== %s\n", how);
  auto side = [&](bool isKivo, bool demux, Result& r) {
    const char* path = isKivo ? kivo : mp4;
    if (cold && !Drop(path)) return false;
    return isKivo ? ReadKivo(path, demux, r) : ReadMp4(path, demux, r);
  };
  std::vector<double> ko, mo, kr, mr, fr, sr;
  Result k, m;
  for (int i = 0; i < opens; ++i) {  // opens alone: cheap, so more of them
    Result a, b;
    const bool ok = i % 2 ? (side(false, false, b) && side(true, false, a))
                          : (side(true, false, a) && side(false, false, b));
    if (!ok) {
      std::fprintf(stderr, "kivo_bench: cannot open the files (%s)\n", how);
      return false;
    }
    ko.push_back(a.open);
    mo.push_back(b.open);
  }
  for (int i = 0; i < runs; ++i) {
    Result a, b, f, p;
    // The floors go first, between or last in turn.
    auto floor = [&] {
      return (!cold || Drop(kivo)) && ReadBytes(kivo, f) && (!cold || Drop(kivo)) &&
             ReadSlots(kivo, order, p);
    };
    bool ok = true;
    if (i % 3 == 0) ok = floor();
    ok = ok && (i % 2 ? side(false, true, b) : side(true, true, a));
    if (i % 3 == 1) ok = ok && floor();
    ok = ok && (i % 2 ? side(true, true, a) : side(false, true, b));
    if (i % 3 == 2) ok = ok && floor();
    if (!ok) {
      std::fprintf(stderr, "kivo_bench: cannot read all packets (%s)\n", how);
      return false;
    }
    if (a.packets != b.packets || a.bytes != b.bytes) {
      std::fprintf(stderr,
                   "kivo_bench: the readers disagree: kivo %" PRId64 " packets (%" PRId64
                   " bytes), mp4 %" PRId64 " packets (%" PRId64 " bytes)\n",
                   a.packets, a.bytes, b.packets, b.bytes);
      return false;
    }
    kr.push_back(a.read);
    mr.push_back(b.read);
    fr.push_back(f.read);
    sr.push_back(p.read);
    k = a;
    m = b;
  }
  const double kOpen = Median(ko), mOpen = Median(mo);
  const double kRate = k.bytes / 1e6 / (Median(kr) / 1e3),
               mRate = m.bytes / 1e6 / (Median(mr) / 1e3);
  std::printf("packets   kivo %" PRId64 " (%" PRId64 " bytes)  mp4 %" PRId64 " (%" PRId64
              " bytes)\n",
              k.packets, k.bytes, m.packets, m.bytes);
  PrintOpens("open", ko, mo);
  std::printf("demux     kivo %.0f MB/s (%.0f ms)  mp4 %.0f MB/s (%.0f ms)  (medians of %d)\n",
              kRate, Median(kr), mRate, Median(mr), runs);
  std::printf("read      the kivo file's bytes alone, 128 KiB a read: %.0f MB/s (%.0f ms)\n",
              k.bytes / 1e6 / (Median(fr) / 1e3), Median(fr));
  std::printf("read      into padded slots, 1,024 packets a read: %.0f MB/s (%.0f ms)\n",
              k.bytes / 1e6 / (Median(sr) / 1e3), Median(sr));
  std::printf("kivo_open_%s: %.1f (goal at least 10)\n", how, mOpen / kOpen);
  std::printf("kivo_demux_%s: %.2f (goal at least 3)\n", how, kRate / mRate);
  // What the goal asks against what reading the bytes alone allows: a reader that delivers
  // every byte cannot beat mp4 by more than mp4's time over that of the reads.
  std::printf("kivo_demux_%s_bound: %.2f (no goal: mp4's demux time over the reads alone)\n",
              how, Median(mr) / Median(fr));
  std::printf("kivo_demux_%s_overhead: %.2f (no goal: kivo's demux time over the reads alone)\n",
              how, Median(kr) / Median(fr));
  std::printf("kivo_demux_%s_padded_bound: %.2f (no goal: mp4's demux time over the reads into "
              "padded slots)\n",
              how, Median(mr) / Median(sr));
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kivo_bench FILE.kivo FILE.mp4 [runs]\n");
    return 1;
  }
  av_log_set_level(AV_LOG_QUIET);
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
  // First nothing freed is kept: every large block is mapped and unmapped, small ones come from
  // a heap trimmed at once, so the fresh-memory opens find no recycled block.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  // Both files are read once first, so that the warm runs find them in the page cache.
  Result k, m;
  if (!ReadKivo(argv[1], true, k) || !ReadMp4(argv[2], true, m)) {
    std::fprintf(stderr, "kivo_bench: cannot read the files\n");
    return 1;
  }
  Fresh(argv[1], argv[2], runs * 3);
  // Then freed memory stays with the process (see the top): blocks up to 32 MiB come from the
  // heap, which is never trimmed; one open of each side makes the blocks the others recycle.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, INT32_MAX);
  if (!ReadKivo(argv[1], false, k) || !ReadMp4(argv[2], false, m)) return 1;
  // The index the slot floor reads by, taken once.
  FileSource src;
  if (src.Open(argv[1]) < 0) return 1;
  Kivo index(&src);
  if (index.Open() < 0) return 1;
  if (!Measure(argv[1], argv[2], index.Order(), runs * 5, runs, false)) return 1;
  return Measure(argv[1], argv[2], index.Order(), runs * 2, runs, true) ? 0 : 1;
}
