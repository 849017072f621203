#pragma once

#include <QByteArray>

// The service's version answer ("minimum-latest"), read without a window or the network.
namespace VersionAnswer {

// The notice the answer calls for against the running version: 0 none, 1 a newer version
// exists, 550 the running one is no longer supported.
int Code(const QByteArray& body, int running);

}  // namespace VersionAnswer
