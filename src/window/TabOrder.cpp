/*
 * Collects the Tab stops under root in chain order, then links them one by one behind after.
 */
#include "TabOrder.h"

#include <QList>
#include <QWidget>

namespace TabOrder {

QWidget* Follow(QWidget* after, QWidget* root) {
  QList<QWidget*> stops;
  for (QWidget* w = after->nextInFocusChain(); w != after; w = w->nextInFocusChain())
    if ((w == root || root->isAncestorOf(w)) && (w->focusPolicy() & Qt::TabFocus)) stops << w;
  // Relinked only now, since setTabOrder changes the chain walked above.
  for (QWidget* w : stops) {
    QWidget::setTabOrder(after, w);
    after = w;
  }
  return after;
}

}  // namespace TabOrder
