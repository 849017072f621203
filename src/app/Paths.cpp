/*
 * Every call to Data() creates the directory if needed and sets its owner-only permissions again;
 * Database() goes through it.
 */
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace Paths {

QString Data() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  QDir().mkpath(dir);
  QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return dir;
}

QString Database() {
  return Data() + "/kv5.db";
}

}  // namespace Paths
