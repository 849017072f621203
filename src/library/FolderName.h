#pragma once

#include <QSet>
#include <QString>

class QDir;

// Folder names made from course names, which come from the network: one plain name inside the
// storage location whatever the name holds.
namespace FolderName {

// Longest name in UTF-8 bytes, well below the 255 that file systems allow, leaving room for a
// suffix.
inline constexpr int kMaxBytes = 120;

// name without separators, control characters and surrounding dots and spaces, cut to
// kMaxBytes on a character boundary; "Course" when nothing is left.
QString Safe(const QString& name);
// Safe(name), with " (2)", " (3)", … added when parent already holds an entry by that name or
// taken holds it in lower case (names given out earlier in the same run: folders that differ
// only in letter case would be one folder on some file systems).
QString Unique(const QDir& parent, const QString& name, const QSet<QString>& taken);

}  // namespace FolderName
