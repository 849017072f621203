// kivo: make and check kivo media files.

#include "Pack.h"
#include "Play.h"
#include "playback/FileSource.h"
#include "playback/Kivo.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace {

// The info and dump paragraphs name the fields in the order Info and Dump print them, so a change
// to either output needs the same change here.
const char* const kHelp =
    "usage: kivo COMMAND ...\n"
    "\n"
    "  kivo pack IN OUT.kivo  pack a media file with one AAC stream and at most one H.264\n"
    "                         stream (MP4, MKV, MPEG-TS, ...) into a kivo file\n"
    "  kivo info FILE         header fields as name=value lines: has_video duration_s na nv\n"
    "                         sample_format channels sample_rate pixel_format width height\n"
    "                         audio_step window total (video fields are 0 without video)\n"
    "  kivo dump FILE         one line per packet in file order:\n"
    "                         order stream ts_us offset size type flags\n"
    "                         (size counts the stored flags byte; flags as read, that is\n"
    "                         with the key flag added to every packet but type 1)\n"
    "  kivo seek FILE         reads lines \"next ts_us mode\" from standard input and prints,\n"
    "                         for each, the position the reader's seek leaves in next\n"
    "                         (mode 16 forward, 1 backward, anything else nearest)\n"
    "  kivo play FILE ...     play a complete kivo file through the engine, headless\n"
    "                         (kivo play --help)\n"
    "\n"
    "How pack lays a file out:\n"
    "  - Audio packets keep their order. Each video packet, in decoding order, is stored\n"
    "    before the first audio packet whose derived timestamp is not earlier than the\n"
    "    video packet's decoding time; times count from the first audio packet's time.\n"
    "  - IDR pictures are seek points (type 2), other key pictures type 3, the rest type 1.\n"
    "    The stored flags byte is the packet's flags.\n"
    "  - The duration D_s is chosen among the whole seconds around the audio's length\n"
    "    (packets x frame samples / sample rate) as the one whose derived step\n"
    "    floor(D_s x 1000000 / packets) comes closest to the true frame duration\n"
    "    (frame samples / sample rate), so the derived timestamps drift from the real\n"
    "    audio clock as little as whole seconds allow.\n"
    "  - Annex B video becomes length-prefixed with an avcC record; ADTS audio loses its\n"
    "    headers and gains an AAC configuration. Attached cover pictures, subtitle and\n"
    "    data streams are left out. Other codecs, missing audio, audio frames of varying\n"
    "    length or with gaps, and sizes past the format's limits are refused.\n"
    "\n"
    "Errors: one line on standard error and exit status 1.\n";

// Flushing standard output first keeps lines already printed ahead of the error when both streams
// go to one place. The result is the exit status, so a command can end with "return Fail(...)".
int Fail(const std::string& msg) {
  std::fflush(stdout);
  std::fprintf(stderr, "kivo: %s\n", msg.c_str());
  return 1;
}

// Turns an FFmpeg error code into text. The local buffer is copied into the returned string before
// it goes out of scope.
std::string Why(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

// Opens path into k; returns an empty string or the reason it cannot be read.
std::string Open(const std::string& path, FileSource& src, Kivo& k) {
  // The source has to be open before k.Open, because k reads through the pointer given to its
  // constructor. For the same reason callers declare src before k: locals are destroyed in reverse
  // order, so the source outlives its reader.
  int r = src.Open(path);
  if (r < 0) return path + ": " + Why(r);
  r = k.Open();
  // A file that opens but does not hold up as kivo is reported in the reader's own words, not as
  // an FFmpeg code.
  if (r < 0) return path + ": not a usable kivo file: " + k.Fault();
  return std::string();
}

int Info(const std::string& path) {
  FileSource src;
  Kivo k(&src);
  std::string why = Open(path, src, k);
  if (!why.empty()) return Fail(why);
  const Kivo::Header& h = k.Head();
  // The arguments are paired with the format by position alone, and the PRI macros must match the
  // width of each field's type.
  std::printf(
      "has_video=%d\nduration_s=%" PRIu32 "\nna=%" PRIu32 "\nnv=%" PRIu32
      "\nsample_format=%d\nchannels=%d\nsample_rate=%d\npixel_format=%d\nwidth=%d\nheight=%d"
      "\naudio_step=%" PRId64 "\nwindow=%" PRIu64 "\ntotal=%" PRIu32 "\n",
      h.video, h.seconds, h.na, h.nv, h.sampleFormat, h.channels, h.sampleRate, h.pixelFormat,
      h.width, h.height, k.Step(), k.Window(), k.Total());
  return 0;
}

// Walks the reader's packet order and its reads side by side: the i-th entry of Order is taken to
// describe the packet that the i-th Read returns.
int Dump(const std::string& path) {
  FileSource src;
  Kivo k(&src);
  std::string why = Open(path, src, k);
  if (!why.empty()) return Fail(why);
  AVPacket* pkt = av_packet_alloc();
  for (uint32_t i = 0; i < k.Total(); ++i) {
    const Kivo::Entry& e = k.Order()[i];
    int r = k.Read(pkt);
    if (r < 0) {
      av_packet_free(&pkt);
      // EAGAIN gets its own wording because here it means bytes missing from the file, and invalid
      // data is explained by the reader. Lines printed for earlier packets still come out, since
      // Fail flushes them.
      std::string what = r == AVERROR(EAGAIN)       ? std::string("its bytes are not all there")
                         : r == AVERROR_INVALIDDATA ? std::string(k.Fault())
                                                    : Why(r);
      return Fail(path + ": packet " + std::to_string(i) + ": " + what);
    }
    // Time, offset, size and type come from the index entry; stream number and flags come from the
    // packet just read.
    std::printf("%" PRIu32 " %d %" PRId64 " %" PRId64 " %u %u %d\n", i, pkt->stream_index, e.ts,
                e.pos, unsigned(e.size), unsigned(e.type), pkt->flags);
  }
  av_packet_free(&pkt);
  return 0;
}

// Reads one integer at p and moves p past it, so calls can be chained along a line: from "12 34
// 16" the first call gives 12 and leaves " 34 16". On failure p stays put, but v may already be
// overwritten.
bool Number(const char*& p, long long lo, long long hi, long long& v) {
  char* end;
  // strtoll sets errno on overflow but does not clear it on success. For the timestamp, whose
  // range is all of long long, errno is the sole sign of overflow.
  errno = 0;
  v = std::strtoll(p, &end, 10);
  if (end == p || errno == ERANGE || v < lo || v > hi) return false;
  p = end;
  return true;
}

int Seek(const std::string& path) {
  FileSource src;
  Kivo k(&src);
  std::string why = Open(path, src, k);
  if (!why.empty()) return Fail(why);
  char line[512];
  for (int n = 1; std::fgets(line, sizeof line, stdin); ++n) {
    const char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    // Blank lines are skipped but still counted, so the number in an error message matches the
    // input.
    if (*p == '\n' || *p == '\r' || *p == 0) continue;
    long long next, ts, mode;
    // All three numbers must be present and in range, with nothing but white space after them: "5
    // 2000000 16" passes, "5 2000000 16 x" is refused.
    if (!Number(p, INT32_MIN, INT32_MAX, next) || !Number(p, LLONG_MIN, LLONG_MAX, ts) ||
        !Number(p, INT_MIN, INT_MAX, mode) || std::strspn(p, " \t\r\n") != std::strlen(p))
      return Fail("line " + std::to_string(n) + ": expected \"next ts_us mode\" (three integers)");
    // The starting position is set anew for each line, so a seek does not start from where the one
    // before it ended. The casts lose nothing, as Number has checked both ranges.
    k.SetNext(int32_t(next));
    k.Seek(ts, int(mode));
    std::printf("%" PRId32 "\n", k.Next());
  }
  // fgets returns null at the end of input and on a read error alike; ferror tells them apart.
  if (std::ferror(stdin)) return Fail("cannot read standard input");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // FFmpeg's own messages would otherwise mix with the single error line promised on standard
  // error.
  av_log_set_level(AV_LOG_QUIET);
  // The buffer is static because stdout is still flushed through it at exit, after main has
  // returned. It must be set before the first output.
  static char out[1 << 16];
  std::setvbuf(stdout, out, _IOFBF, sizeof out);

  const std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "help" || cmd == "-h" || cmd == "--help") {
    std::fputs(kHelp, stdout);
    return 0;
  }
  int r;
  // Each branch also checks the argument count, so a known command with too few or too many
  // arguments ends at the usage error. Only play is passed on with whatever follows it.
  if (cmd == "pack" && argc == 4) {
    Pack pack;
    QString why = pack.Run(QFile::decodeName(argv[2]), QFile::decodeName(argv[3]));
    r = why.isEmpty() ? 0 : Fail(why.toStdString());
  } else if (cmd == "info" && argc == 3) {
    r = Info(argv[2]);
  } else if (cmd == "dump" && argc == 3) {
    r = Dump(argv[2]);
  } else if (cmd == "seek" && argc == 3) {
    r = Seek(argv[2]);
  } else if (cmd == "play") {
    // Play::Main gets just the words after "play", with no program name in front.
    r = Play::Main(argc - 2, argv + 2);
  } else {
    return Fail("usage: kivo pack IN OUT.kivo | info FILE | dump FILE | seek FILE (kivo help)");
  }
  // Output is buffered, so a failed write, say on a full disk, may show only at this flush. A
  // command that has already failed keeps its status and adds no second error line.
  if (std::fflush(stdout) != 0 && r == 0) return Fail("cannot write standard output");
  return r;
}
