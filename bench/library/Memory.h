#pragma once

#include <QByteArray>
#include <QFile>

// The process's resident memory (VmRSS of /proc/self/status) in KiB; -1 when unreadable.
inline long Rss() {
  QFile f("/proc/self/status");
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}
