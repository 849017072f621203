#pragma once

#include <QFontMetrics>
#include <QString>

// The interface font's metrics, for measuring and eliding names: the window sets them as it is
// made (a window made again measures again). None: names stand whole.
inline QFontMetrics* fmetrics = nullptr;

// Names of courses, segments and contents are cut at the right end when wider than 2300 pixels
// of the interface font's metrics.
inline QString Elide(const QString& text) {
  return fmetrics ? fmetrics->elidedText(text, Qt::ElideRight, 2300) : text;
}
