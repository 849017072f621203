#include "BButton.h"

#include <QEvent>

BButton::BButton(const QString& name, const QString& toolTip, int iconSize, int width, int height,
                 int padding) {
  setFocusPolicy(Qt::NoFocus);
  setToolTip(toolTip);
  setAccessibleName(toolTip);
  setFixedSize(width, height ? height : width);
  setIcon(QIcon(":/img/" + name + ".svg"));
  setIconSize(QSize(iconSize, iconSize));
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
  // No unit on purpose: the style sheet reads a bare number as pixels.
  if (padding) setStyleSheet("QPushButton {padding-bottom: " + QString::number(padding) + "}");
}

bool BButton::event(QEvent* e) {
  if (e->type() == QEvent::ToolTipChange) setAccessibleName(toolTip());
  return QPushButton::event(e);
}
