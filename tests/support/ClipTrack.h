#pragma once

#include "control/Controller.h"

#include <QFileInfo>
#include <QString>

// A track of a kivo clip as the controller plays it from a course folder: the clip's size as
// the declared one, on the first download host. The caller puts the clip's copy (or nothing,
// for a playback that waits for its download) at MediaItem::File(item.Name(false)).
inline Track ClipTrack(const QByteArray& id, const QString& clip, int seconds,
                       const QByteArray& lid, const QByteArray& cid) {
  Track t;
  t.item.id = id;
  t.item.size[0] = QFileInfo(clip).size();
  t.item.cdn[0] = 1;
  t.lid = lid;
  t.cid = cid;
  t.time = seconds;
  return t;
}
