#pragma once

#include "playback/MediaItem.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QVector>

// Whole segments and whole courses for the download list: the files a run of media contents
// would add, one by one, as the course view's media menu adds them. Pure logic: no widgets.
namespace Batch {

// One file to list: the variant of a media that would be played.
struct File {
  QByteArray mid;
  bool low = false;
  qint64 size = 0;
  QString name;
};

// The file side of a media item of an item list, as the course view reads it.
MediaItem Item(const QJsonObject& item);
// The file of a media for the list; false when its cache file in folder is complete.
bool Wanted(const MediaItem& item, const QString& name, bool vlow, const QDir& folder, File* out);
// Every shown media of an item list, in course order, whose file is not complete.
QVector<File> Course(const QJsonArray& items, bool vlow, const QDir& folder);

}  // namespace Batch
