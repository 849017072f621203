#pragma once

#include <QString>

// Where the player keeps its own state: the per-user application data directory.
namespace Paths {

// The data directory, created with its missing parents and readable by its user alone: it
// holds access keys and the course library.
QString Data();
// "kv5.db" inside it.
QString Database();

}  // namespace Paths
