#pragma once

#include <QWidget>

class QLabel;
class WSlider;

// The speed control: the speed label, with a slider that appears while the mouse is over it.
class WRate : public QWidget {
  Q_OBJECT

public:
  WRate();

  WSlider* slider;
  QLabel* label;

protected:
  void enterEvent(QEvent* e) override;
  void leaveEvent(QEvent* e) override;
};
