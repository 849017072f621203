/*
 * Renders SVG resources into one shared table of pixmaps under short names; Fill needs the
 * application object to exist, as every QPixmap does.
 */
#include "Icon.h"

#include <QIcon>
#include <QTransform>

namespace Icon {

QHash<QString, QPixmap> Icons;

static QPixmap Load(const QString& name, int size) {
  return QIcon(":/img/" + name + ".svg").pixmap(size, size, QIcon::Normal, QIcon::Off);
}

void Fill() {
  for (const char* name : {"vid", "aud", "exm", "txt", "dls", "done", "lock"}) Icons[name] = Load(name, 13);
  const QTransform turn = QTransform().rotate(180);
  Icons["uw"] = Load("arrow", 15);
  // Made from the up arrow just stored, so that one has to be loaded first.
  Icons["dw"] = Icons["uw"].transformed(turn, Qt::FastTransformation);
  Icons["ub"] = Load("arrow_b", 15);
  Icons["db"] = Icons["ub"].transformed(turn, Qt::FastTransformation);
}

}  // namespace Icon
