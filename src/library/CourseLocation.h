#pragma once

#include <QString>

// Where new courses' folders go: the place the learner chose last, remembered between runs
// beside the settings ("clocation" in "configs"), or by default the user's videos folder +
// "/Orvane". On the default connection, GUI thread.
namespace CourseLocation {

// The place chosen last; empty when none was.
QString Stored();
// Remembers path as the place chosen.
void Keep(const QString& path);
// The place when none was chosen.
QString Default();

}  // namespace CourseLocation
