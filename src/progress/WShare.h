#pragma once

#include <QWidget>

// A thin bar that fills from the leading edge (the right one in a right-to-left layout) to a
// share between 0 and 1: how much of a media or a course has been watched.
class WShare : public QWidget {
  Q_OBJECT

public:
  // gap: empty pixels above the bar.
  explicit WShare(int gap, QWidget* parent = nullptr);

  // Clamped to 0..1.
  void Set(double share);

  double share = 0;

protected:
  void paintEvent(QPaintEvent* e) override;
};
