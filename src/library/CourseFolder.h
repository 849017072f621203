#pragma once

#include <QString>
#include <QStringList>

class QJsonArray;

// The files a course keeps on disk: its cache files and its image cache. A course's stored
// folder can be anything a user picked or a database held, so removing files goes through the
// guards here and touches only what the player itself writes.
namespace CourseFolder {

// Whether an image name from the network names one file of the image folder, nothing else.
bool PlainName(const QString& name);
// The image names of an item list: each item's "img" and "imgs", children first.
QStringList Images(const QJsonArray& items);
// Whether path may be treated as a course's own folder: an existing absolute folder that is
// neither the file-system root, the home folder, the data directory nor one of its parents.
bool Removable(const QString& path, const QString& data);
// Removes the course's cache files ("<24 hex>[L].kivo") and, of its "data" image folder, the
// images its description names, then the folders themselves when nothing else is left in them.
// Anything else stays: a folder the user chose may have a "data" of its own. Returns false when
// the guards refused or something could not be removed.
bool Remove(const QString& path, const QString& data, const QStringList& images);

}  // namespace CourseFolder
