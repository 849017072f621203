#pragma once

#include "playback/KivoFile.h"

#include <QRandomGenerator>

// A kivo file of exactly `size` bytes (at least 64): audio packets of random bytes drawn from
// `seed`, each under 64 KiB. The downloaders keep only files that open as kivo, so the media a
// test serves is one.
inline QByteArray KivoMedia(int size, quint32 seed) {
  QRandomGenerator gen(seed);
  for (int count = qMax(1, size / 60000);; ++count) {
    KivoFile kivo;
    // Two size bytes in every index entry, whatever the packet's size.
    for (int i = 0; i < count; ++i) kivo.packets.append({2 << 4, 0, {}});
    const int body = size - int(kivo.Head().size());
    const int each = body / count;
    const int last = body - each * (count - 1);
    if (each < 2 || last > 0xFFFF) continue;
    for (int i = 0; i < count; ++i) {
      KivoFile::Packet& p = kivo.packets[i];
      p.size = uint32_t(i + 1 < count ? each : last);
      p.bytes.resize(int(p.size));
      for (char& c : p.bytes) c = char(gen.generate());
      p.bytes[0] = 0;  // the flags byte
    }
    return kivo.Bytes();
  }
}
