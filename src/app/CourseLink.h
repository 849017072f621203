#pragma once

#include <QString>

// Course links: "orvane:" followed by an enrolment code, as a course's site links to the
// player. A link is input like a typed code: it is only ever read for its code.
namespace CourseLink {

inline const QString kScheme = QStringLiteral("orvane");

// The code a link carries ("orvane:CODE", "orvane://CODE", percent-encoding allowed), or an
// empty string when text is no course link or its code could not be sent.
QString Code(const QString& text);
// The first course link among a command line's arguments (the program name skipped).
QString Find(const QStringList& args);

}  // namespace CourseLink
