#pragma once

#include "BuildConfig.h"

#include <QString>

// The addresses of the edition this build is for, which the stores and services use without a
// window: the web site's host, the running version and the API endpoint.

// The web site's host with the interface language's path ("orvane.test/en"); set at start-up.
extern QString domain;
// The running version: the last component of the application version, API's "v".
inline constexpr int kVersion = 33;
// The API endpoint with the edition's query.
inline const QString API = QStringLiteral(ORVANE_API_BASE "/?p=%1&v=%2&u=%3")
                               .arg(2)
                               .arg(kVersion)
                               .arg(QStringLiteral(ORVANE_PRODUCT_ID));
