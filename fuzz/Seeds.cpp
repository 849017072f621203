// Writes small kivo files as seeds for the fuzzer, each behind the byte that shapes the
// byte source: audio only, with video and every entry type, every size class, and one with a
// large packet.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void Put(Bytes& out, uint64_t v, int bytes) {
  for (int s = 8 * (bytes - 1); s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

struct Packet {
  int low;        // 0 audio, 1..3 video type
  uint32_t size;  // flags byte included
  int cls;        // size class written in the lead byte
};

Bytes File(bool video, uint32_t seconds, const std::vector<Packet>& packets) {
  uint32_t na = 0, nv = 0;
  for (const Packet& p : packets) (p.low ? nv : na)++;
  Bytes out = {'m', 'p', '4', 's', 0, uint8_t(video)};
  Put(out, seconds, 4);
  Put(out, na, 4);
  Put(out, 8, 2);
  Put(out, 2, 2);
  Put(out, 0x1210, 2);
  Put(out, 2, 2);
  Put(out, 44100, 2);
  if (video) {
    Put(out, nv, 4);
    Put(out, 0, 2);
    Put(out, 7, 2);
    for (uint8_t b : {1, 0x64, 0, 0x0a, 0xff, 0xe0, 0}) out.push_back(b);
    Put(out, 160, 2);
    Put(out, 90, 2);
  }
  for (const Packet& p : packets) {
    out.push_back(uint8_t(p.cls << 4 | p.low));
    Put(out, p.size, p.cls >= 1 && p.cls <= 3 ? p.cls : 4);
  }
  uint8_t fill = 0;
  for (const Packet& p : packets) {
    out.push_back(p.low == 1 ? 0 : 1);  // flags byte
    for (uint32_t i = 1; i < p.size; ++i) out.push_back(fill++);
  }
  return out;
}

void Write(const std::string& dir, const std::string& name, uint8_t ctl, const Bytes& file) {
  std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (!f) return;
  std::fputc(ctl, f);
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : ".";
  std::vector<Packet> audio;
  for (int k = 0; k < 40; ++k) audio.push_back({0, uint32_t(3 + k % 5), 1});
  Write(dir, "audio", 0, File(false, 2, audio));

  std::vector<Packet> av;
  for (int k = 0; k < 120; ++k) {
    av.push_back({0, uint32_t(2 + k % 3), 1});
    if (k % 2 == 0) av.push_back({k % 30 == 0 ? 2 : k % 10 == 0 ? 3 : 1, uint32_t(4 + k % 7), 1});
  }
  Write(dir, "av", 0, File(true, 3, av));
  Write(dir, "av-short-reads", 3, File(true, 3, av));
  Write(dir, "av-partial", 8 | 16, File(true, 3, av));

  std::vector<Packet> classes = {{1, 300, 2}, {0, 5, 1}, {2, 70000, 3},
                                 {0, 6, 0},   {3, 9, 4}, {0, 4, 1}};
  Write(dir, "classes", 1, File(true, 1, classes));
  Write(dir, "classes-small-buffer", 0x20 | 2, File(true, 1, classes));
  return 0;
}
