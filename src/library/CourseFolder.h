#pragma once

#include <QString>

// The files a course keeps on disk: its cache files and its image cache. A course's stored
// folder can be anything a user picked or a database held, so removing files goes through the
// guards here and touches only what the player itself writes.
namespace CourseFolder {

// Whether path may be treated as a course's own folder: an existing absolute folder that is
// neither the file-system root, the home folder, the data directory nor one of its parents.
bool Removable(const QString& path, const QString& data);
// Removes the course's cache files ("<24 hex>[L].kivo") and the files of its "data" image
// folder, then the folders themselves when nothing else is left in them. Anything else in the
// folder stays. Returns false when the guards refused or something could not be removed.
bool Remove(const QString& path, const QString& data);

}  // namespace CourseFolder
