#pragma once

#include <QByteArray>
#include <QFile>

// The process's resident memory in KiB, by default all of it (VmRSS of /proc/self/status);
// field "RssAnon:" gives its anonymous part, "RssFile:" its mapped files (the libraries);
// -1 when unreadable.
inline long Rss(const char* field = "VmRSS:") {
  QFile f("/proc/self/status");
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
  return -1;
}
