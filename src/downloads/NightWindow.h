#pragma once

#include <QDateTime>

#include <functional>

// The nightly download window, from hour `from` to hour `till` of each day (24: midnight; the
// window never crosses midnight). Pure logic over a clock that tests set; the list reads the
// time only through `clock`.
class NightWindow {
public:
  struct State {
    // Strictly inside: at the very moment the window opens it is not open yet.
    bool inside = false;
    // Milliseconds until the state should be looked at again: one second past the next change.
    qint64 delay = 0;
    // When the window opens next (or opened, when inside).
    QDateTime opens;
  };

  // Meaningful only while `from` is an hour (0 to 23).
  State Check() const;

  int from = -1;
  int till = 0;
  std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
};
