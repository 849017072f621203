#pragma once

#include <QString>

// Checks, from this process's environment, that the service is reachable the way the player
// reaches it: the system's proxy settings, certificates verified. Makes the version check
// request (an https request to the API host).
namespace Probe {

// Returns an empty text on a reply of status 200, else what went wrong.
QString Run();

}  // namespace Probe
