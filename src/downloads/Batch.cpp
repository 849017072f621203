/*
 * Turns a course's item list into the files still worth fetching: the laid out entries are
 * narrowed to video and audio, each is read into a MediaItem, and Wanted picks the variant and
 * compares its listed size with the cache file on disk.
 */
#include "Batch.h"

#include "library/Format.h"

#include <QFileInfo>

namespace Batch {

MediaItem Item(const QJsonObject& item) {
  MediaItem m;
  m.id = Format::Id(item.value("_id").toString());
  const QJsonArray size = item.value("size").toArray();
  const QJsonArray cdn = item.value("cdn").toArray();
  for (int i = 0; i < 2; ++i) {
    m.size[i] = size.at(i).toVariant().toLongLong();
    m.cdn[i] = cdn.at(i).toInt();
  }
  return m;
}

bool Wanted(const MediaItem& item, const QString& name, bool vlow, const QDir& folder, File* out) {
  const bool low = item.Low(vlow);
  const qint64 size = item.size[low];
  // An absent file counts as 0 bytes, so a media whose listed size is missing, and so 0, is not
  // wanted.
  if (QFileInfo(folder.absoluteFilePath(MediaItem::File(item.Name(low)))).size() >= size)
    return false;
  *out = {item.id, low, size, name};
  return true;
}

QVector<File> Course(const QJsonArray& items, bool vlow, const QDir& folder) {
  QVector<File> out;
  for (const Format::Entry& e : Format::Layout(items)) {
    const QString type = e.item.value("type").toString();
    if (type != "vid" && type != "aud") continue;
    File f;
    if (Wanted(Item(e.item), e.item.value("name").toString(), vlow, folder, &f)) out << f;
  }
  return out;
}

}  // namespace Batch
