#pragma once

#include <QWidget>

class QLabel;
class WSlider;

// The speed control: the speed label, with a slider that appears while the mouse is over it.
class WRate : public QWidget {
  Q_OBJECT

public:
  WRate();

  // The label's text for a speed ("1.5x").
  static QString Text(double speed);

  WSlider* slider;
  QLabel* label;

  // Shows the slider (true) or folds it away (false).
  void Open(bool on);

protected:
  void enterEvent(QEvent* e) override;
  void leaveEvent(QEvent* e) override;

private:
  // The keyboard focus is in the bar that holds the control, where Tab must reach the slider.
  bool Keyboard() const;
};
