#pragma once

#include <QByteArray>
#include <QWidget>

class BButton;
class WSlider;

// The volume control: a mute button whose sound waves follow the volume, and a slider that
// appears while the mouse is over it.
class WGain : public QWidget {
  Q_OBJECT

public:
  WGain();

  // Mute, or unmute to 50 (not to the value before muting).
  void Toggle();
  // Redraws the icon for the volume value.
  void Change(int value);

  BButton* mute;
  WSlider* slider;
  QByteArray svg;

  // Shows the slider (true) or folds it away (false).
  void Open(bool on);

protected:
  void enterEvent(QEvent* e) override;
  void leaveEvent(QEvent* e) override;

private:
  // The keyboard focus is in the bar that holds the control, where Tab must reach the slider.
  bool Keyboard() const;
};
