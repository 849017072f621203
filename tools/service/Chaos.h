#pragma once

#include "Fault.h"

#include <optional>
#include <random>

namespace svc {

// Random faults for a share of the requests, drawn from a seed: the same seed gives the same
// sequence of draws (which request meets which draw still depends on the order in which
// requests arrive). Cuts, resets, stalls, delays, 500s and throttles come equally often. Not
// thread-safe; FaultPlan draws under its own lock.
class Chaos {
public:
  Chaos(quint64 seed, int percent);

  // The fault for the next request, or none. The set-up of a tunnel (tunnel) has no body, so
  // it is never cut or throttled: it is refused with a 500, delayed, reset or stalled.
  std::optional<Fault> Draw(bool tunnel);

private:
  int Uniform(int low, int high);  // both included

  std::mt19937_64 random;
  int percent;
};

}  // namespace svc
