#include "previews/PreviewBudget.h"

#include <algorithm>

void PreviewBudget::Earn(double now) {
  // A clock read out of order earns nothing rather than taking back.
  if (now > last) saved = std::min(burst, saved + (now - last) * share);
  last = std::max(last, now);
}

double PreviewBudget::Wait(double now) {
  Earn(now);
  if (saved >= 0) return 0;
  return share > 0 ? -saved / share : 1e9;
}

void PreviewBudget::Spend(double cpu, double now) {
  Earn(now);
  saved -= std::max(cpu, 0.0);
}
