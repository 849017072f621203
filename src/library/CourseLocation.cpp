/*
 * Reads the remembered folder from the configs table and writes it through CONFS under the same
 * key. Stored does not fall back to Default, so the caller chooses between them.
 */
#include "library/CourseLocation.h"

#include "app/Configs.h"

#include <QDir>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

namespace CourseLocation {

namespace {

const QString kKey = QStringLiteral("clocation");

}  // namespace

QString Stored() {
  QSqlQuery q;
  q.prepare("SELECT val FROM configs WHERE key=?");
  q.addBindValue(kKey);
  // A failed query and a missing row both come back as an empty string.
  return q.exec() && q.next() ? q.value(0).toString() : QString();
}

void Keep(const QString& path) {
  CONFS->Update(kKey, path);
}

QString Default() {
  QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
  if (videos.isEmpty()) videos = QDir::homePath();
  return videos + "/Orvane";
}

}  // namespace CourseLocation
