#pragma once

#include <QByteArray>
#include <QString>

// The demo course: one enrolment with one course of two segments (a video, a text with
// pictures and an audio; then a prerequisite exam and the film it unlocks).
namespace DemoCourse {

// The enrolment's and the course's identifiers (12 bytes each).
QByteArray Lid();
QByteArray Cid();
// The enrolment code a course site would give its learners: the player adds the demo course
// with it, or with the link "orvane:" + code.
inline constexpr const char* kCode = "DEMO-2026";

// Writes the enrolment, the course with its stamp, its pictures and its media into the
// stand-in's content root. media is the folder holding welcome, melody and bunny as kivo
// files, each also with "L" before ".kivo" for the low-complexity variant. Returns an empty
// text, or what went wrong. copies adds as many more courses to the enrolment, each the same
// contents under a name of its own ("Orvane demo course 2", ...) and the identifier Cid() with
// the last byte counted on (c2, c3, ...): a library with several courses that share media.
QString Write(const QString& root, const QString& media, int copies = 0);

}  // namespace DemoCourse
