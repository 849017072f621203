#pragma once

#include "control/Controller.h"
#include "library/WMedia.h"
#include "window/Win.h"

// The media row shown and made the controller's current playback without the engine, for
// tests that set its seconds and ranges themselves and look at what its saves, ticks and stop
// store. Its serial is one no playback of the decoder has, so no report of the engine counts
// for it.
inline void Current(Win& win, WMedia* m) {
  win.content = m;
  win.media = m;
  Controller* ctl = win.ctl;
  ctl->serial = -1;
  ctl->track = Track();
  ctl->track.item = m->item;
  ctl->track.lid = win.lid;
  ctl->track.cid = win.cid;
}
