#pragma once

#include <QTest>

// A test that needs something outside the program (the sound server, the session bus, mount
// rights, the real media): run by hand without it, the test is skipped; under scripts/test,
// which sets ORVANE_STRICT, the missing service is a failure, so a dead service cannot turn a
// program green.
#define NEED(available, what)                                                  \
  do {                                                                         \
    if (!(available)) {                                                        \
      if (qEnvironmentVariableIsSet("ORVANE_STRICT")) QFAIL("missing: " what); \
      QSKIP("missing: " what);                                                 \
    }                                                                          \
  } while (false)
