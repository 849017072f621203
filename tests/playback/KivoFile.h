#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

// Writes kivo files byte by byte for tests, including ones that break the format: counts
// and lead bytes can be set by hand, and a packet's declared size need not match its bytes.
struct KivoFile {
  struct Packet {
    int lead;          // the whole lead byte: size class in bits 7..4, kind and type below
    uint32_t size;     // declared size, flags byte included
    QByteArray bytes;  // stored bytes: flags byte, then the payload
  };

  QByteArray magic = "mp4s";
  uint8_t reserved = 7;
  uint8_t video = 0;
  uint32_t seconds = 10;
  int64_t na = -1, nv = -1;  // -1: count the packets added
  uint16_t sampleFormat = 8, channels = 2, rate = 44100;
  uint16_t pixelFormat = 0, width = 160, height = 90;
  QByteArray acfg = QByteArray("\x12\x10", 2);
  QByteArray vcfg = QByteArray("\x01\x64\x00\x0a\xff\xe0\x00", 7);
  QList<Packet> packets;

  static int Class(uint32_t size) {
    return size < 0x100 ? 1 : size < 0x10000 ? 2 : size < 0x1000000 ? 3 : 4;
  }

  void Add(int low, uint8_t flags, const QByteArray& payload) {
    QByteArray b = char(flags) + payload;
    uint32_t size = uint32_t(b.size());
    packets.append({Class(size) << 4 | low, size, b});
  }
  void Audio(uint8_t flags = 0, const QByteArray& payload = "aa") { Add(0, flags, payload); }
  void Video(int type, uint8_t flags = 0, const QByteArray& payload = "vvv") {
    video = 1;
    Add(type, flags, payload);
  }

  static void Put(QByteArray& out, uint64_t v, int bytes) {
    for (int s = 8 * (bytes - 1); s >= 0; s -= 8) out.append(char(uint8_t(v >> s)));
  }

  // Header and index only.
  QByteArray Head() const {
    int64_t a = 0, v = 0;
    for (const Packet& p : packets) ((p.lead & 15) == 0 ? a : v)++;
    QByteArray out = magic;
    out.append(char(reserved));
    out.append(char(video));
    Put(out, seconds, 4);
    Put(out, uint64_t(na >= 0 ? na : a), 4);
    Put(out, sampleFormat, 2);
    Put(out, uint64_t(acfg.size()), 2);
    out.append(acfg);
    Put(out, channels, 2);
    Put(out, rate, 2);
    if (video) {
      Put(out, uint64_t(nv >= 0 ? nv : v), 4);
      Put(out, pixelFormat, 2);
      Put(out, uint64_t(vcfg.size()), 2);
      out.append(vcfg);
      Put(out, width, 2);
      Put(out, height, 2);
    }
    for (const Packet& p : packets) {
      out.append(char(p.lead));
      const int cls = p.lead >> 4;
      Put(out, p.size, cls >= 1 && cls <= 3 ? cls : 4);
    }
    return out;
  }

  QByteArray Bytes() const {
    QByteArray out = Head();
    for (const Packet& p : packets) out.append(p.bytes);
    return out;
  }
};
