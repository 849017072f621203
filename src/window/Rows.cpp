#include "Rows.h"

#include "window/WRowList.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {

const char* const kRow = "row";

QScrollArea* List(QWidget* row) {
  for (QWidget* w = row->parentWidget(); w; w = w->parentWidget())
    if (auto* s = qobject_cast<QScrollArea*>(w)) return s;
  return nullptr;
}

}  // namespace

namespace Rows {

void Make(QWidget* row, const QString& name) {
  row->setProperty(kRow, true);
  // Not taken by a click: a video started with the mouse leaves Space to the player.
  row->setFocusPolicy(Qt::TabFocus);
  // Drawn by the style sheet, so that the focus rule of the application's sheet shows.
  row->setAttribute(Qt::WA_StyledBackground);
  row->setAccessibleName(name);
}

QWidget* Step(QWidget* row, int step) {
  QScrollArea* list = List(row);
  QWidget* body = list ? list->widget() : nullptr;
  if (!body) return row;
  // Its rows are not all made.
  if (auto* lazy = qobject_cast<WRowList*>(body)) return lazy->Step(row, step);
  QList<QWidget*> rows;
  for (QWidget* w : body->findChildren<QWidget*>())
    if (w->property(kRow).toBool() && w->isVisibleTo(body) && w->isEnabled()) rows << w;
  // In the order they are shown: rows nest (contents inside segments), so the tree's order is
  // not the reading order.
  std::stable_sort(rows.begin(), rows.end(), [body](QWidget* a, QWidget* b) {
    return a->mapTo(body, QPoint(0, 0)).y() < b->mapTo(body, QPoint(0, 0)).y();
  });
  const int at = rows.indexOf(row);
  if (at < 0) return row;
  return rows.value(std::clamp(at + step, 0, int(rows.size()) - 1));
}

bool Key(QWidget* row, QKeyEvent* e, const std::function<void()>& open,
         const std::function<void(const QPoint&)>& menu) {
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  QWidget* to = nullptr;
  switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End: {
      if (mods != Qt::NoModifier) return false;
      const int far = 1 << 20;
      const int step = e->key() == Qt::Key_Up     ? -1
                       : e->key() == Qt::Key_Down ? 1
                       : e->key() == Qt::Key_Home ? -far
                                                  : far;
      to = Step(row, step);
      break;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (mods != Qt::NoModifier || !open) return false;
      open();
      return true;
    case Qt::Key_Menu:
    case Qt::Key_F10:
      if (!menu || (e->key() == Qt::Key_F10) != (mods == Qt::ShiftModifier)) return false;
      menu(row->mapToGlobal(row->rect().center()));
      return true;
    default:
      return false;
  }
  // At either end the key is still the list's: it must not reach the window and seek.
  if (to != row) {
    to->setFocus(Qt::OtherFocusReason);
    if (QScrollArea* list = List(to)) list->ensureWidgetVisible(to, 0, 20);
  }
  return true;
}

}  // namespace Rows
