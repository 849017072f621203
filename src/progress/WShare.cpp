/*
 * Paints a share as a faint track with a brighter part over it; Set stores the value and requests
 * the repaint that reads it.
 */
#include "progress/WShare.h"

#include <QPainter>

#include <cmath>

WShare::WShare(int gap, QWidget* parent) : QWidget(parent) {
  setObjectName("share");
  setContentsMargins(0, gap, 0, 0);
  setFixedHeight(gap + 3);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WShare::Set(double s) {
  share = std::isfinite(s) ? qBound(0.0, s, 1.0) : 0.0;
  update();
}

void WShare::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect bar = contentsRect();
  p.fillRect(bar, QColor(255, 255, 255, 40));
  const int filled = int(std::lround(bar.width() * share));
  if (!filled) return;
  // QRect's right() is the last pixel inside, hence the 1: a bar 200 wide from 0 with 50 filled
  // starts at 150.
  const int x = layoutDirection() == Qt::RightToLeft ? bar.right() + 1 - filled : bar.left();
  // White, like the row's icons: it stays seen on the current row's highlight too.
  p.fillRect(QRect(x, bar.top(), filled, bar.height()), QColor(255, 255, 255, 210));
}
