#pragma once

#include <QString>

// The database's tables, their version and the one-time import of the previous generation's
// database "kv.db". Works on the default connection.
namespace Schema {

// The version of the tables this program writes; a library of a higher one was written by a
// newer program, and is left to it untouched.
constexpr int kVersion = 1;

// The version row of `configs`; 0 when there is none (also before the table exists).
int Version();
// Brings a version 0 database to version 1, then imports "kv.db" from dir when it is there.
// Any other version up to kVersion is used as it stands; start-up never calls it for a higher one.
void Update(const QString& dir);
// Imports enrolments and courses from dir/kv.db and renames the file so it is never read again.
// Returns false (and leaves the file as it is) when it cannot be read.
bool Migrate(const QString& dir);

}  // namespace Schema
