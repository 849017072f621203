#pragma once

#include <cstdio>

// A failed check ends the run as a crash, so that the fuzzer keeps its input.
#define CHECK(c)                                                          \
  do {                                                                    \
    if (!(c)) {                                                           \
      std::fprintf(stderr, "check failed: %s (line %d)\n", #c, __LINE__); \
      __builtin_trap();                                                   \
    }                                                                     \
  } while (0)
