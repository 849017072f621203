#pragma once

#include <QPoint>
#include <QPointF>

#include <cmath>

// Where a row's menu opens: the pointer's or the long press's position, rounded to a pixel.
inline QPoint MenuPoint(const QPointF& p) {
  return QPoint(int(std::lround(p.x())), int(std::lround(p.y())));
}
