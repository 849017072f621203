#include "WRowList.h"

#include "window/TabOrder.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// Height of a row never measured while no row has been.
const int kGuess = 60;

}  // namespace

WRowList::WRowList(int count, Factory make, int margin, int spacing)
    : rows(std::max(0, count)), make(std::move(make)), margin(margin), spacing(spacing) {
  // A zero timer: the rows out of sight are made in a later turn of the event loop, so that
  // the paint of those in sight need not wait for them.
  soon.setSingleShot(true);
  soon.setInterval(0);
  connect(&soon, &QTimer::timeout, this, [this] {
    ahead = true;
    Place();
    ahead = false;
  });
}

int WRowList::Kept() const {
  return int(std::count_if(rows.begin(), rows.end(), [](const Entry& e) { return e.kept; }));
}

void WRowList::Filter(const std::function<bool(int)>& keep) {
  for (int i = 0; i < Count(); ++i) {
    rows[i].kept = keep(i);
    if (!rows[i].kept && rows[i].row) rows[i].row->hide();
  }
  Place();
}

QWidget* WRowList::Row(int index) {
  if (index < 0 || index >= Count() || !rows[index].kept) return nullptr;
  pinned = index;
  if (!rows[index].row) Make(index);
  Place();
  return rows[index].row;
}

int WRowList::Index(const QWidget* row) const {
  if (!row) return -1;
  for (int i = 0; i < Count(); ++i)
    if (rows[i].row == row) return i;
  return -1;
}

QWidget* WRowList::Step(QWidget* row, int step) {
  const int at = Index(row);
  if (at < 0 || !step) return row;
  const int dir = step > 0 ? 1 : -1;
  int left = std::abs(step);
  int to = at;
  for (int i = at + dir; i >= 0 && i < Count() && left > 0; i += dir)
    if (rows[i].kept) {
      to = i;
      --left;
    }
  if (to == at) return row;
  QWidget* w = Row(to);
  return w ? w : row;
}

bool WRowList::event(QEvent* e) {
  // A made row's contents changed size (its layout asks its parent, which has none).
  if (e->type() == QEvent::LayoutRequest) {
    for (int i = 0; i < Count(); ++i)
      if (rows[i].row) Measure(i);
    Place();
    return true;
  }
  return QWidget::event(e);
}

void WRowList::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Place();
}

void WRowList::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  Place();
}

void WRowList::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  Place();
}

QScrollArea* WRowList::Area() const {
  QWidget* viewport = parentWidget();
  auto* area = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
  return area && area->widget() == this ? area : nullptr;
}

void WRowList::Make(int index) {
  QWidget* row = make(index);
  row->setParent(this);
  rows[index].row = row;
  // Rows join the window's Tab chain at its end when made; they belong in list order.
  QWidget* after = this;
  for (int i = index - 1; i >= 0; --i)
    if (QWidget* before = rows[i].row) {
      after = before;
      while (before->isAncestorOf(after->nextInFocusChain())) after = after->nextInFocusChain();
      break;
    }
  TabOrder::Follow(after, row);
}

void WRowList::Measure(int index) {
  Entry& e = rows[index];
  if (e.height >= 0) {
    measuredSum -= e.height;
    --measured;
  }
  // The style sheet sets the rows' fonts when they are polished.
  e.row->ensurePolished();
  const int h =
      e.row->hasHeightForWidth() ? e.row->heightForWidth(measuredWidth) : e.row->sizeHint().height();
  e.height = std::max(0, std::max(h, e.row->minimumHeight()));
  measuredSum += e.height;
  ++measured;
}

bool WRowList::Droppable(const QWidget* row) const {
  const QWidget* focus = QApplication::focusWidget();
  if (focus && (focus == row || row->isAncestorOf(focus))) return false;
  for (const QWidget* w : row->findChildren<QWidget*>())
    if (w->isWindow() && w->isVisible()) return false;
  return true;
}

void WRowList::Place() {
  if (placing) {
    again = true;
    return;
  }
  placing = true;
  // Moving the view to hold the shown rows in place moves the body, which asks again.
  for (int round = 0; round < 8; ++round) {
    again = false;
    PlaceOnce();
    if (!again) break;
  }
  placing = false;
}

void WRowList::PlaceOnce() {
  const int width = std::max(0, this->width() - 2 * margin);
  if (width != measuredWidth) {
    for (Entry& e : rows) e.height = -1;
    measuredSum = 0;
    measured = 0;
    measuredWidth = width;
  }
  QScrollArea* area = Area();
  const int view = area ? area->viewport()->height() : 0;
  const int top = -y();
  // Rows within a view's height of the shown part are made, rows beyond three are dropped.
  const int nearTop = area ? top - view : INT_MIN / 2;
  const int nearBottom = area ? top + 2 * view : INT_MAX / 2;
  const int farTop = top - 3 * view;
  const int farBottom = top + 4 * view;
  const auto tall = [this](const Entry& e) {
    if (e.height >= 0) return e.height;
    return measured ? int(measuredSum / measured) : kGuess;
  };

  // The row whose place on screen is held: the focused one when it is in view (the keyboard
  // scrolled to it), else the first row shown. Its place is where it was put, not where the
  // heights known now would put it: the mean of the measured heights may have changed.
  int anchor = -1;
  int anchorWas = 0;
  const auto inView = [&](const Entry& e) {
    return e.row && e.kept && e.row->y() < top + std::max(view, 1) &&
           e.row->y() + e.row->height() > top;
  };
  if (area) {
    const QWidget* focus = QApplication::focusWidget();
    for (int i = 0; i < Count(); ++i)
      if (inView(rows[i]) && (anchor < 0 || rows[i].row == focus ||
                              (focus && rows[i].row->isAncestorOf(focus))))
        anchor = i;
      else if (anchor >= 0 && rows[i].row && rows[i].row->y() >= top + view)
        break;
  }
  if (anchor >= 0) anchorWas = rows[anchor].row->y();

  int y = margin;
  int anchorIs = anchorWas;
  bool first = true;
  behind = false;
  for (int i = 0; i < Count(); ++i) {
    Entry& e = rows[i];
    if (!e.kept) continue;
    if (!first) y += spacing;
    first = false;
    int h = tall(e);
    const bool near = (y + h > nearTop && y < nearBottom) || i == pinned;
    const bool now = e.row || ahead || i == pinned || !area || (y + h > top && y < top + view);
    if (near && now) {
      if (!e.row) Make(i);
      if (e.height < 0) Measure(i);
      h = e.height;
    } else if (near) {
      behind = true;
    } else if (e.row && e.height < 0) {
      Measure(i);
      h = e.height;
    }
    if (i == anchor) anchorIs = y;
    if (e.row) {
      if (area && i != pinned && (y + h <= farTop || y >= farBottom) && Droppable(e.row)) {
        e.row->hide();
        e.row->deleteLater();
        e.row = nullptr;
      } else {
        e.row->setGeometry(margin, y, width, h);
        if (e.row->isHidden()) e.row->show();
      }
    }
    y += h;
  }
  if (behind && !soon.isActive()) soon.start();
  const int total = y + margin;
  if (minimumHeight() != total) setMinimumHeight(total);
  if (!area) return;
  // The scroll area would size the body only once its posted layout request arrives.
  const int body = std::max(total, view);
  if (this->height() != body) resize(this->width(), body);
  if (anchor >= 0 && anchorIs != anchorWas) {
    QScrollBar* bar = area->verticalScrollBar();
    bar->setValue(bar->value() + anchorIs - anchorWas);
  }
}
