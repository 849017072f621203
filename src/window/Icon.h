#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>

// Small pixmaps of the course view: content types ("vid", "aud", "exm", "txt", "dls") and the
// segment arrows, white ("uw", "dw") and dark ("ub", "db"), up and down.
namespace Icon {

extern QHash<QString, QPixmap> Icons;

// Fills Icons; the main window calls it once while it is being built.
void Fill();

}  // namespace Icon
