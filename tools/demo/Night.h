#pragma once

#include <QString>

// Opens the night download window of a player's library over the present hour, so that the
// download list fetches at once: from this hour to midnight, in the settings "dlfrom" and
// "dltill" of DATA_DIR/kv5.db (made by the import).
namespace Night {

// Returns an empty text, or what went wrong. Prints the window it set.
QString Run(const QString& data);

}  // namespace Night
