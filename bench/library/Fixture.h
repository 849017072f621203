#pragma once

#include <QByteArray>
#include <QString>

// The library the benchmark measures, written into the player's data directory (Paths, so
// XDG_DATA_HOME decides where) by the player's own start-up and schema code, with rows as the
// player leaves them: 2,000 courses in 20 enrolments, most recently opened first.
//   - course 0, the large one, opened last: 1,500 contents in 40 segments (videos with and
//     without chapters, audios, texts, two exams of which the first gates the rest), stored
//     as a synchronisation leaves it, a quarter of its media watched;
//   - every fourth other course synchronised too: 2 to 6 segments of 3 to 10 contents, a third
//     of its media watched;
//   - the rest as adding an enrolment leaves them: summary only, item list "[]", stamp 0.
// Every stored description keeps the bounds of Limits. Descriptions name no pictures, so that
// opening a course asks the service for nothing but its synchronisation.
namespace Fixture {

constexpr int kCourses = 2000;
constexpr int kEnrolments = 20;
constexpr int kSegments = 40;
constexpr int kContents = 1500;

// Course i's identifiers.
QByteArray Lid(int i);
QByteArray Cid(int i);

// Makes the database (the settings' language chosen as the first run leaves it) and the
// library, with each course's folder under courses; returns an empty text or what went wrong.
QString Make(const QString& courses);

}  // namespace Fixture
