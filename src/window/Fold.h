#pragma once

#include <QCoreApplication>
#include <QWidget>

// The foot bar's volume and speed controls unfold their slider while the pointer or the
// keyboard is on them. GUI thread.
namespace Fold {

// Shows or hides box's slider, box taking its open or closed width.
inline void Open(QWidget* box, QWidget* slider, int closed, bool on) {
  if (on == slider->isVisibleTo(box)) return;
  if (on) {
    box->setFixedWidth(170);
    slider->show();
    return;
  }
  slider->hide();
  box->setFixedWidth(closed);
  QCoreApplication::processEvents();
}

// Whether the keyboard focus is in box's group of the bar.
inline bool Keyboard(const QWidget* box) {
  const QWidget* now = box->window()->focusWidget();
  return now && box->parentWidget() && box->parentWidget()->isAncestorOf(now);
}

}  // namespace Fold
