#pragma once

#include <QString>

class QDir;
struct Enrolment;

// The enrolments and courses of the library in the database.
namespace Library {

// Stores an enrolment the service handed out. A new course gets a folder of its own, named
// after it, under location; a course already in the library gets its new name and description
// and keeps everything else (folder, progress, download rows), as does a known enrolment,
// whose summary alone is renewed. New courses come first in the course list, in the order
// given. All or nothing: returns an empty string, or the reason in plain words.
QString Add(const Enrolment& enrolment, const QDir& location);

}  // namespace Library
