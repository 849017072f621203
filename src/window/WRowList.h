#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class QScrollArea;

// The body of a side-panel page whose rows can number in the thousands: only the rows in and
// near the scroll area's view exist as widgets, so a large library costs the rows on screen,
// not a widget tree per course. Rows are direct children, made by the factory when they come
// near the view and dropped when far from it (never the one holding the focus or with a child
// window open). A row never made counts with the mean height of those measured; when a
// measurement above the view differs, the view is moved by the difference, so what is on
// screen stays put. Rows that come into sight are made at once, those only near it in a later
// turn of the event loop, so that a search or a jump need not wait for the rows around the
// ones it shows. Outside a scroll area every row is made.
class WRowList : public QWidget {
  Q_OBJECT

public:
  using Factory = std::function<QWidget*(int index)>;
  WRowList(int count, Factory make, int margin, int spacing);

  int Count() const { return int(rows.size()); }
  // Rows the filter keeps.
  int Kept() const;
  // Keeps the rows for which keep(index) holds and hides the others.
  void Filter(const std::function<bool(int)>& keep);
  // Row index made and placed; nullptr when out of range or filtered out.
  QWidget* Row(int index);
  // The made row's index; -1 for any other widget.
  int Index(const QWidget* row) const;
  // The kept row step rows after (positive) or before (negative) row, stopping at either end,
  // made and placed; row itself when it is not one of this list's.
  QWidget* Step(QWidget* row, int step);

protected:
  bool event(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void showEvent(QShowEvent* e) override;

private:
  struct Entry {
    QWidget* row = nullptr;
    // At measuredWidth; -1 when not measured.
    int height = -1;
    bool kept = true;
  };

  QScrollArea* Area() const;
  void Make(int index);
  void Measure(int index);
  // Makes, measures and places the rows near the view, drops those far from it, and sizes
  // the body; repeated when the view moved meanwhile.
  void Place();
  void PlaceOnce();
  bool Droppable(const QWidget* row) const;

  std::vector<Entry> rows;
  Factory make;
  int margin;
  int spacing;
  int measuredWidth = -1;
  long long measuredSum = 0;
  int measured = 0;
  // Made on request (Row), so kept until the next request even far from the view.
  int pinned = -1;
  bool placing = false;
  bool again = false;
  // Rows near the view but out of sight wait (behind) for the pass that makes them (ahead),
  // which the zero timer runs.
  bool behind = false;
  bool ahead = false;
  QTimer soon;
};
