#pragma once

#include "window/Shell.h"

// The window as the side panel's pages see it: it lets them end the playback and close the
// course, or refuses as it does while an exam attempt runs, and counts what it was asked.
class FakeShell : public Shell {
public:
  bool Leave() override {
    ++leaves;
    return lets;
  }
  bool CloseCourse() override {
    ++closes;
    return lets;
  }

  bool lets = true;
  int leaves = 0;
  int closes = 0;
};
