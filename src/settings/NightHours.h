#pragma once

#include <QString>

// The hours of the nightly download window as the settings panel offers them: a start of 0 to
// 23 or off, and an end after the start, at most 24 (midnight), so the window never crosses
// midnight. Stored hours are taken only when they fit.
namespace NightHours {

// The start hour a stored "dlfrom" stands for: -1 (off) unless it is 0..23.
int From(int stored);
// The end hour for start from (0..23): a stored "dltill" when from < stored <= 24, else
// from + 1.
int Till(int from, int stored);
// An hour as the panel shows it, a time of day: "03:00"; 24 (midnight, the end) is "24:00".
QString Text(int hour);

}  // namespace NightHours
