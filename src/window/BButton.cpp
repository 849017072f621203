#include "BButton.h"

#include <QEvent>
#include <QKeyEvent>

BButton::BButton(const QString& name, const QString& toolTip, int iconSize, int width, int height,
                 int padding) {
  // Reached with Tab, not taken by a click: a click must leave the keys with the player.
  setFocusPolicy(Qt::TabFocus);
  setToolTip(toolTip);
  setAccessibleName(toolTip);
  setAccessibleDescription(toolTip);
  setFixedSize(width, height ? height : width);
  setIcon(QIcon(":/img/" + name + ".svg"));
  setIconSize(QSize(iconSize, iconSize));
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
  // No unit on purpose: the style sheet reads a bare number as pixels.
  if (padding) setStyleSheet("QPushButton {padding-bottom: " + QString::number(padding) + "}");
}

bool BButton::event(QEvent* e) {
  if (e->type() == QEvent::ToolTipChange) {
    setAccessibleName(toolTip());
    setAccessibleDescription(toolTip());
  }
  return QPushButton::event(e);
}

void BButton::keyPressEvent(QKeyEvent* e) {
  // Outside a dialog a push button leaves Return to its window (which would toggle full
  // screen); an icon button takes it like Space.
  const bool plain = !(e->modifiers() & ~Qt::KeypadModifier);
  if (plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) return click();
  QPushButton::keyPressEvent(e);
}
