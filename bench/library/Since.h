#pragma once

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

// Milliseconds since the process started, the same way in every program the benchmark starts:
// the start is the launcher's wall-clock stamp taken just before exec (BENCH_T0, seconds as
// bash's EPOCHREALTIME gives them), and time goes on from there on the monotonic clock, so that
// a clock adjustment during a run cannot bend the figures.
namespace Since {

inline double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Origin {
  double wall = Seconds(CLOCK_REALTIME);
  double mono = Seconds(CLOCK_MONOTONIC);
  double start = -1;  // BENCH_T0; -1 when it was not given
  Origin() {
    if (const char* t0 = std::getenv("BENCH_T0")) start = std::strtod(t0, nullptr);
  }
};

// Read when the program first asks the time: call Start() first thing in main().
inline const Origin& Here() {
  static const Origin origin;
  return origin;
}

inline bool Start() {
  return Here().start > 0;
}

// Milliseconds since BENCH_T0.
inline double Ms() {
  const Origin& o = Here();
  return (o.wall - o.start + Seconds(CLOCK_MONOTONIC) - o.mono) * 1e3;
}

// Milliseconds since the process started as the kernel has it: its start time (field 22 of
// /proc/self/stat, in clock ticks after boot) against the boot clock now. Coarse (10 ms ticks),
// and taken at the fork, before the exec.
inline double KernelMs() {
  std::FILE* f = std::fopen("/proc/self/stat", "r");
  if (!f) return -1;
  char buf[1024];
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = 0;
  // The command name may hold spaces: fields are counted after its closing parenthesis.
  const char* p = nullptr;
  for (const char* c = buf; *c; ++c)
    if (*c == ')') p = c;
  if (!p) return -1;
  int field = 2;
  unsigned long long ticks = 0;
  for (const char* c = p + 1; *c; ++c)
    if (*c == ' ' && ++field == 22) {
      ticks = std::strtoull(c + 1, nullptr, 10);
      break;
    }
  return (Seconds(CLOCK_BOOTTIME) - double(ticks) / double(sysconf(_SC_CLK_TCK))) * 1e3;
}

// How much earlier the kernel's start is than BENCH_T0: a check that the stamp was taken at the
// start (about 0, within the kernel's 10 ms ticks).
inline double Gap() {
  return KernelMs() - Ms();
}

}  // namespace Since
