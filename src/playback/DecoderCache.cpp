// The cache layer of Decoder: the cache file, the blocking read under the container reader
// and the playable seconds.
#include "playback/Decoder.h"

#include "playback/Downloader.h"
#include "playback/EX.h"
#include "playback/Kivo.h"
#include "playback/Player.h"

#include "playback/ByteSource.h"

extern "C" {
#include <libavutil/error.h>
}

namespace {

constexpr int kAhead = 131071;

}  // namespace

void Decoder::Open(const MediaItem& item) {
  bool low = item.Low(confs.vlow);
  int v = low ? 1 : 0;
  size = item.size[v];
  // A course without an absolute folder has no place of its own: the file would land in the
  // working directory.
  if (folder.path().isEmpty() || folder.isRelative())
    throw EX{11, int(QFileDevice::OpenError),
             QString("The course has no folder of its own (\"%1\").").arg(folder.path())};
  file.setFileName(folder.filePath(MediaItem::File(item.Name(low))));
  // Unbuffered, so that a failing write (a full disk) fails where it is made, not at a later
  // seek of the reader.
  if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) throw EX{11, int(file.error()), {}};
  downloader->Start(item.Name(low), item.size[v], item.cdn[v]);
}

void Decoder::Close() {
  downloader->Halt();
  Input(nullptr);
  file.close();
}

int Decoder::Read(uint8_t* buf, int n) {
  if (stop) throw EX{};
  if (downloader->downloaded - pos <= kAhead) {
    // Frames already decoded play out before the user sees a loading state.
    while (player->Queued() > 0 && player->running) QThread::msleep(50);
    if (stop) throw EX{};
    const qint64 start = downloader->downloaded;
    const qint64 need = qMax<qint64>(0, pos - start) + qint64(confs.pcache) * 1048576;
    const qint64 target = qMin(size - start, need);
    for (;;) {
      if (seek.Pending()) break;
      const qint64 got = downloader->downloaded - start;
      if (got >= target) break;
      if (int e = downloader->error) throw EX{e, int(file.error()), {}};
      emit Loading(double(got) / double(target), downloader->Status(), downloader->offline, serial);
      QThread::msleep(50);
      if (stop) throw EX{};
    }
    emit Loading(1.0, QString(), false, serial);
    if (seek.Pending()) return AVERROR(EAGAIN);
  }
  qint64 got;
  {
    std::lock_guard<std::mutex> l(downloader->lock);
    if (!file.seek(pos)) throw EX{12, int(file.error()), {}};
    got = file.read(reinterpret_cast<char*>(buf), n);
    if (got < 0) throw EX{12, int(file.error()), {}};
  }
  pos += int(got);
  return got > 0 ? int(got) : AVERROR_EOF;
}

qint64 Decoder::Seek(qint64 offset, int whence) {
  if (stop) throw EX{};
  if (whence & ByteSource::SizeQuery) return size;
  pos = int(offset);
  return 0;
}

void Decoder::Input(Kivo* reader) {
  std::lock_guard<std::mutex> l(timeLock);
  input = reader;
  cursor = 0;
  if (!reader) dlmax = -1;
}

int Decoder::DlTimeEmit() {
  std::lock_guard<std::mutex> l(timeLock);
  int value = -1;
  if (input && input->IsOpen()) {
    const qint64 have = downloader->downloaded;
    const auto& audio = input->Audio();
    const auto& order = input->Order();
    if (have >= size) {
      value = int(input->Duration() / 1000000);
    } else {
      size_t i = cursor;
      while (i < audio.size() && order[audio[i]].pos < have) ++i;
      if (i == audio.size()) {
        value = int(input->Duration() / 1000000);
      } else if (i == 0) {
        value = 0;
      } else {
        cursor = i - 1;
        value = int(order[audio[cursor]].ts / 1000000);
      }
    }
  }
  if (value > dlmax) {
    dlmax = value;
    emit Downloading(value, serial);
  }
  return dlmax;
}
