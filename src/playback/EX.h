#pragma once

#include <QString>

// A playback failure: the error triple that reaches the user (code, sub-code, text). Thrown
// inside the engine, through our own frames only, and caught once per playback.
struct EX {
  int code = 0;
  int sub = 0;
  QString text;
};
