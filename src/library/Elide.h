#pragma once

#include "window/Win.h"

#include <QFontMetrics>
#include <QString>

// Names of courses, segments and contents are cut at the right end when wider than 2300 pixels
// of the interface font's metrics.
inline QString Elide(const QString& text) {
  return Win::fmetrics ? Win::fmetrics->elidedText(text, Qt::ElideRight, 2300) : text;
}
