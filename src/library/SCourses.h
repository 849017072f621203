#pragma once

#include "library/WSPane.h"

class BButton;
class Win;

// The course list, home page of the side panel: one row per stored course, most recently
// opened first.
class SCourses : public WSPane {
  Q_OBJECT

public:
  SCourses();

  // Rebuilds the rows from the database; the page is shown when there is at least one.
  void Fill(Win* win);
  void Search(const QString& text) override;

  BButton* add;
  BButton* download;
  BButton* setting;
  // Rows the last Fill made.
  int count = 0;
};
