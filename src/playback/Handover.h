#pragma once

#include <atomic>
#include <cstdint>

// The requests the controller hands to a running playback, each made so that no request can be
// lost or mixed with another when the two threads meet: the decoder polls them once per turn.
// P::Point() marks where another thread may come in between two steps; the player's builds
// use NoPause, tests a pause that makes every interleaving happen often.
struct NoPause {
  static void Point() {}
};

// The stop of a playback. Every start gets a ticket when it is made; a stop cancels every
// ticket issued so far, so a start still waiting in the decoder's queue never plays after it.
template <typename P = NoPause>
class StopFlagT {
public:
  // GUI thread: the ticket of a new start.
  int Issue() { return ++issued; }

  // Any thread: stops the running playback and cancels every start issued so far.
  void Cancel() {
    cancelled.store(issued.load());
    P::Point();
    flag.store(true);
  }

  // Any thread: stops the running playback only (a failing device).
  void Set() { flag.store(true); }

  // Decoder thread: whether the start `ticket` may run, clearing the flag if so. The flag is
  // cleared before the cancellations are read, so a Cancel() racing with this is either seen
  // here or sets the flag again after the clear: never lost.
  bool Claim(int ticket) {
    flag.store(false);
    P::Point();
    if (ticket > cancelled.load()) return true;
    P::Point();
    flag.store(true);
    return false;
  }

  operator bool() const { return flag.load(); }

private:
  std::atomic<bool> flag{true};
  std::atomic<int> issued{0};
  std::atomic<int> cancelled{0};
};
using StopFlag = StopFlagT<>;

// A value the GUI thread changes at any time and the decoder applies once per turn: the
// flag is taken (cleared) before the value is read, so a change written meanwhile raises the
// flag again and is applied on the next turn instead of being lost.
template <typename T, typename P = NoPause>
class Latest {
public:
  explicit Latest(T initial) : value(initial) {}

  // Any thread.
  void Set(T v) {
    value.store(v);
    P::Point();
    changed.store(true);
  }
  T Get() const { return value.load(); }

  // Decoder thread: the value when it changed since the last take.
  bool Take(T& v) {
    if (!changed.exchange(false)) return false;
    P::Point();
    v = value.load();
    return true;
  }

private:
  std::atomic<T> value;
  std::atomic<bool> changed{false};
};

// One seek at a time, handed over whole: the second and the mode travel in one word, and a
// request is only made while none is pending, so the controller's seek and the rewind at the end
// of the media can never mix their fields.
class SeekRequest {
public:
  // Any thread: asks for a seek; false while another one is pending.
  bool Ask(int second, int mode) {
    int64_t none = kNone;
    return word.compare_exchange_strong(none, int64_t(second) << 8 | (mode & 0xff));
  }

  bool Pending() const { return word.load() != kNone; }

  // Decoder thread: the pending request; it stays pending until Done().
  bool Peek(int& second, int& mode) const {
    const int64_t w = word.load();
    if (w == kNone) return false;
    second = int(w >> 8);
    mode = int(w & 0xff);
    return true;
  }
  void Done() { word.store(kNone); }

private:
  static constexpr int64_t kNone = -1;
  std::atomic<int64_t> word{kNone};
};
