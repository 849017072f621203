#include "playback/KivoCheck.h"

#include "playback/FileSource.h"
#include "playback/Kivo.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

extern "C" {
#include <libavutil/error.h>
}

bool KivoCheck::Whole(const QString& path, qint64 size) {
  if (QFileInfo(path).size() != size) return false;
  FileSource source;
  if (source.Open(QFile::encodeName(path).toStdString()) < 0) return false;
  Kivo kivo(&source);
  const int r = kivo.Open();
  if (r == AVERROR(ENOSYS)) {
    // Without the media libraries the index cannot be read (and nothing plays): the start of
    // the file is what can be judged.
    char magic[sizeof Kivo::Magic - 1];
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(magic, sizeof magic) == qint64(sizeof magic) &&
           std::memcmp(magic, Kivo::Magic, sizeof magic) == 0;
  }
  if (r < 0) return false;
  int64_t end = 0;
  for (const Kivo::Entry& e : kivo.Order()) end = std::max<int64_t>(end, e.pos + e.size);
  return end <= size;
}
