/*
 * Makes a button out of a frame, a label and a ring: Busy sets the flag and the ring together, and
 * both the mouse and the key path test that flag before they emit Clicked.
 */
#include "exams/BLoad.h"

#include "window/WLoad.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

BLoad::BLoad(const QString& text) : label(new QLabel(text)), ring(new WLoad(nullptr, 12, 2, 0, &colour)) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(text);
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(4, 4, 4, 7);
  lay->setSpacing(6);
  lay->addStretch();
  lay->addWidget(ring);
  lay->addWidget(label);
  lay->addStretch();
  ring->hide();
}

void BLoad::Busy(bool on) {
  busy = on;
  if (on)
    ring->Show(0);
  else
    ring->Show(1);
}

void BLoad::mouseReleaseEvent(QMouseEvent*) {
  if (!busy) emit Clicked();
}

void BLoad::keyPressEvent(QKeyEvent* e) {
  const int k = e->key();
  if (k != Qt::Key_Space && k != Qt::Key_Return && k != Qt::Key_Enter)
    return QFrame::keyPressEvent(e);
  // While busy the key is still consumed here, not passed on to the parent.
  if (!busy) emit Clicked();
}
