#pragma once

#include <QPushButton>

// The flat icon button of every bar and panel. height 0 makes it square; padding 0 leaves it
// without a style sheet of its own.
class BButton : public QPushButton {
  Q_OBJECT

public:
  BButton(const QString& name, const QString& toolTip, int iconSize, int width, int height = 0,
          int padding = 0);

protected:
  // An icon says nothing to assistive technology: the tooltip is the button's name and
  // description, also when it changes later.
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};
