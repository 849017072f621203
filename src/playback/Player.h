#pragma once

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

struct AVFrame;
class Decoder;

// The presentation thread: takes the filtered frames of a playback from one queue in decoding
// order, writes audio to the output device and hands each video frame over for painting when
// its turn comes. No clock: the device consumes sound at its own pace and video follows the
// audio that precedes it. Pausing is not taking frames.
class Player : public QThread {
  Q_OBJECT

public:
  static constexpr int kQueue = 31;
  // A decoder blocked on a full queue goes on once no more than this many frames wait.
  static constexpr int kRefill = 15;

  explicit Player(Decoder* decoder);
  ~Player() override;

  // Decoder thread: queue a frame (the queue owns it). When the queue is full, blocks until it
  // has played down to kRefill frames, a flush or a stop.
  void Push(AVFrame* frame);
  // Throws every queued frame away.
  void Flush();
  // Frames waiting in the queue.
  int Queued();
  // Whether the pictures fall behind the sound: fewer than 4 frames wait. Without a device
  // nothing keeps time, so nothing is late.
  bool Late();
  // Nothing queued and no frame in hand: everything pushed has been released.
  bool Drained();

  void Play();
  void Pause();
  // Lets a paused loop take one turn (the first picture after a seek).
  void Wake();
  // Ends the loop; wakes every wait, so a decoder blocked in Push goes on.
  void Halt();

  std::atomic<bool> running{false};
  std::atomic<bool> playing{false};
  std::atomic<bool> skip{false};
  // Set before a playback starts: no audio device; frames are taken as fast as they come,
  // each Push returning once the frame is released (lockstep).
  std::atomic<bool> nullOutput{false};
  // Sample frames written to the output since the playback started.
  std::atomic<qint64> samples{0};
  QAudioFormat format;
  QAudioDeviceInfo device;
  // The playback the next run presents, which its reports carry; set before start().
  int serial = 0;

protected:
  void run() override;

private:
  // The next frame in its turn, and the flushes made before it was taken; null once halted.
  AVFrame* Take(int& generation);
  Decoder* decoder;
  // std primitives rather than Qt's, so that ThreadSanitizer sees every hand-over.
  std::mutex lock;
  std::condition_variable available;
  std::condition_variable space;
  std::condition_variable resume;
  std::deque<AVFrame*> queue;
  bool holding = false;  // the loop has taken a frame and not yet come back for the next
  std::atomic<int> flushes{0};  // written under the lock
};
