#pragma once

// The CPU time a background worker may spend, as a share of one core: work may start while the
// account is not in debt, and what it took is charged when it ends. The account earns share
// seconds for every second of wall time, saving at most burst, so that after a pause the next
// piece of work starts at once while steady asking is held to the share. Seconds on a steady
// clock the caller keeps. No locking: one thread owns it.
class PreviewBudget {
public:
  PreviewBudget(double share, double burst) : share(share), burst(burst), saved(burst) {}

  // Seconds from now until work may start; 0 when it may start now.
  double Wait(double now);
  // Work that took cpu seconds of its thread's time ended at now.
  void Spend(double cpu, double now);

  double Saved() const { return saved; }

private:
  void Earn(double now);

  double share;
  double burst;
  double saved;
  double last = 0;  // when saved was last brought up to date
};
