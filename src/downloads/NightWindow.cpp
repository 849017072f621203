/*
 * Compares one reading of the clock with today's window in three cases: inside it, before it
 * opens, and after it ended, when tomorrow's opening counts.
 */
#include "NightWindow.h"

NightWindow::State NightWindow::Check() const {
  const QDateTime now = clock();
  const QDate today = now.date();
  const QDateTime start(today, QTime(from, 0));
  const QDateTime end = till >= 24 ? QDateTime(today.addDays(1), QTime(0, 0))
                                   : QDateTime(today, QTime(till, 0));
  const qint64 toStart = now.msecsTo(start);
  const qint64 toEnd = now.msecsTo(end);
  State s;
  s.inside = toStart < 0 && toEnd > 0;
  if (s.inside) {
    s.delay = toEnd + 1000;
    s.opens = start;
  } else if (toStart >= 0) {
    // With a window from 2 to 6, at 01:00 this is 3,601,000 ms, which lands strictly inside.
    s.delay = toStart + 1000;
    s.opens = start;
  } else {
    s.opens = QDateTime(today.addDays(1), QTime(from, 0));
    s.delay = now.msecsTo(s.opens) + 1000;
  }
  return s;
}
