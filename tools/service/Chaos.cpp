/*
 * Turns seeded random numbers into faults: a draw first decides whether the request is spared,
 * then which kind of fault it gets, then the amounts.
 */
#include "Chaos.h"

namespace svc {

namespace {

// Kinds must stay last, as it serves as the number of kinds.
enum Kind { Cut, Reset, Stall, Delay, Error, Throttle, Kinds };

}  // namespace

Chaos::Chaos(quint64 seed, int p) : random(seed), percent(qBound(0, p, 100)) {}

int Chaos::Uniform(int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

std::optional<Fault> Chaos::Draw(bool tunnel) {
  // Uniform gives 0 to 99, so with 30 percent the values 0 to 29 go on to a fault, 0 percent
  // spares every request and 100 spares none.
  if (Uniform(0, 99) >= percent) return std::nullopt;
  static constexpr Kind forTunnel[] = {Reset, Stall, Delay, Error};
  const Kind kind = tunnel ? forTunnel[Uniform(0, 3)] : Kind(Uniform(0, Kinds - 1));
  Fault fault;
  fault.times = 1;
  switch (kind) {
    case Cut:
      // Anywhere in the first quarter megabyte, sometimes ending in a reset.
      fault.cut = Uniform(0, 256 * 1024);
      fault.reset = Uniform(0, 1) == 1;
      break;
    case Reset:
      fault.reset = true;
      break;
    case Stall:
      // At once, or after some of the body.
      if (Uniform(0, 1) == 1) fault.cut = Uniform(0, 256 * 1024);
      fault.stall = true;
      break;
    case Delay:
      fault.delay = Uniform(200, 4000);
      break;
    case Error:
      fault.status = 500;
      break;
    case Throttle:
      fault.throttle = Uniform(8, 128) * 1024;
      break;
    case Kinds:
      break;
  }
  return fault;
}

}  // namespace svc
