#pragma once

#include <QString>

// Puts the enrolments and courses of a stand-in content root into a player's library: the
// database data/kv5.db (made, with its schema, when missing) gets a `licenses` row per
// enrolment and a `courses` row per course, with the course folder courses/<cid hex>. The
// item list is left out: the first opening fetches it through synchronisation (stamp 0).
// Rows already there are kept as they are, so importing twice changes nothing.
namespace Import {

// Returns an empty text, or what went wrong. Prints one line per course.
QString Run(const QString& data, const QString& root, const QString& courses);

}  // namespace Import
