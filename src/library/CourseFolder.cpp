#include "CourseFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace CourseFolder {

bool Removable(const QString& path, const QString& data) {
  if (path.isEmpty() || QDir::isRelativePath(path)) return false;
  const QFileInfo info(path);
  if (!info.isDir()) return false;
  // Compared as the file system resolves them, so a link or "/a/../" cannot slip past.
  const QString dir = info.canonicalFilePath();
  if (dir.isEmpty() || QDir(dir).isRoot()) return false;
  if (dir == QFileInfo(QDir::homePath()).canonicalFilePath()) return false;
  const QString home = QFileInfo(data).canonicalFilePath();
  if (!home.isEmpty() && (home == dir || home.startsWith(dir + '/'))) return false;
  return true;
}

bool Remove(const QString& path, const QString& data) {
  if (!Removable(path, data)) return false;
  static const QRegularExpression cache("^[0-9a-f]{24}L?\\.kivo$");
  QDir dir(path);
  bool ok = true;
  for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
    if (cache.match(f.fileName()).hasMatch()) ok = QFile::remove(f.absoluteFilePath()) && ok;
  const QFileInfo images(dir.filePath("data"));
  if (images.isDir() && !images.isSymLink()) {
    QDir d(images.filePath());
    for (const QFileInfo& f : d.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
      ok = QFile::remove(f.absoluteFilePath()) && ok;
    dir.rmdir("data");
  }
  // The folder goes only when nothing of anyone else's is left in it.
  if (dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    ok = QDir().rmdir(dir.absolutePath()) && ok;
  return ok;
}

}  // namespace CourseFolder
