/*
 * Fits stored hours into one day: From(24) gives -1, Till(22, 5) gives 23.
 */
#include "NightHours.h"

namespace NightHours {

int From(int stored) {
  return stored >= 0 && stored <= 23 ? stored : -1;
}

int Till(int from, int stored) {
  return stored > from && stored <= 24 ? stored : from + 1;
}

QString Text(int hour) {
  return QStringLiteral("%1:00").arg(hour, 2, 10, QChar('0'));
}

}  // namespace NightHours
