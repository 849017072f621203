#pragma once

// When the playing media's position and watched ranges are saved between its start and its
// stop, so that a kill or a power loss costs at most Every seconds of them. Driven by the
// housekeeping tick; plain data, GUI thread.
struct Checkpoint {
  static constexpr int Every = 5;

  // A tick has passed; true when a save is due now for the playing second. Nothing is due
  // before the playback's first report (the second is still 0 then, not where it resumes) or
  // while the second stands where it was saved.
  bool Due(int second) {
    if (!heard || ++ticks < Every || second == saved) return false;
    ticks = 0;
    saved = second;
    return true;
  }

  // Ticks since the last save.
  int ticks = 0;
  // The second saved last; -1 before the first save.
  int saved = -1;
  // The decoder has reported a second of this playback.
  bool heard = false;
  // The upload row holding the ranges so far; 0 while there are none to send. Posted only once
  // the playback stops, or by the next start's flush after a kill.
  int row = 0;
};
