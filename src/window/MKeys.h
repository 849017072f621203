#pragma once

#include "app/WDialog.h"

class QGridLayout;

// The shortcut sheet: every entry of the key table (src/window/Keys.h) with its keys, in the
// interface's language and direction, the player's keys first and then those that act
// anywhere in the window. Opened by "?" or F1; its button or Escape closes it.
class MKeys : public WDialog {
  Q_OBJECT

public:
  explicit MKeys(QWidget* parent);

  // Opens the sheet over the window of parent and within it (its rows scroll when the window
  // is smaller than they are), deleted once it is closed; a sheet already open there is kept
  // rather than opened twice.
  static MKeys* Open(QWidget* parent);

  QGridLayout* grid;
};
