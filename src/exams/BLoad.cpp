#include "exams/BLoad.h"

#include "window/WLoad.h"

#include <QHBoxLayout>
#include <QLabel>

BLoad::BLoad(const QString& text) : label(new QLabel(text)), ring(new WLoad(nullptr, 12, 2, 0, &colour)) {
  setCursor(Qt::PointingHandCursor);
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
