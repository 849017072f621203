/*
 * Collects the image names a course description mentions and deletes a course's files from disk.
 * Images gathers names unchecked and with repeats; Remove passes each through PlainName before it
 * touches a file. Remove also asks Removable first, and a refusal there leaves the disk as it was.
 */
#include "CourseFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace CourseFolder {

bool PlainName(const QString& name) {
  return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') &&
         !name.contains('\\') && !name.contains(QChar(0));
}

QStringList Images(const QJsonArray& items) {
  QStringList names;
  for (const QJsonValue& v : items) {
    const QJsonObject item = v.toObject();
    if (item.contains("items")) names += Images(item.value("items").toArray());
    if (item.contains("img")) names << item.value("img").toString();
    for (const QJsonValue& name : item.value("imgs").toArray()) names << name.toString();
  }
  return names;
}

bool Removable(const QString& path, const QString& data) {
  if (path.isEmpty() || QDir::isRelativePath(path)) return false;
  const QFileInfo info(path);
  if (!info.isDir()) return false;
  // Compared as the file system resolves them, so a link or "/a/../" cannot slip past.
  const QString dir = info.canonicalFilePath();
  if (dir.isEmpty() || QDir(dir).isRoot()) return false;
  if (dir == QFileInfo(QDir::homePath()).canonicalFilePath()) return false;
  // With data at /home/u/app, both that folder and /home/u are refused; the added slash keeps a
  // sibling such as /home/u/ap from counting as a parent.
  const QString home = QFileInfo(data).canonicalFilePath();
  if (!home.isEmpty() && (home == dir || home.startsWith(dir + '/'))) return false;
  return true;
}

bool Remove(const QString& path, const QString& data, const QStringList& names) {
  if (!Removable(path, data)) return false;
  static const QRegularExpression cache("^[0-9a-f]{24}L?\\.kivo$");
  QDir dir(path);
  // One failed removal makes the result false but does not stop the rest: each remove call stands
  // left of && and so runs whatever ok holds.
  bool ok = true;
  for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
    if (cache.match(f.fileName()).hasMatch()) ok = QFile::remove(f.absoluteFilePath()) && ok;
  const QFileInfo images(dir.filePath("data"));
  // A linked "data" is left alone, since deleting through it would reach into another folder.
  if (images.isDir() && !images.isSymLink()) {
    const QDir d(images.filePath());
    for (const QString& name : names) {
      if (!PlainName(name)) continue;
      const QFileInfo f(d.filePath(name));
      // isFile is false for a link whose target is gone, hence the second test; remove deletes the
      // link, not its target.
      if (f.isFile() || f.isSymLink()) ok = QFile::remove(f.filePath()) && ok;
    }
    // Fails when other files remain, which is expected and so does not change ok.
    dir.rmdir("data");
  }
  // The folder goes only when nothing of anyone else's is left in it.
  if (dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    ok = QDir().rmdir(dir.absolutePath()) && ok;
  return ok;
}

}  // namespace CourseFolder
