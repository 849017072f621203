#include "Player.h"

#include "playback/Decoder.h"

#include <QAudioOutput>

extern "C" {
#include <libavutil/fifo.h>
#include <libavutil/frame.h>
}

#include <memory>
#include <vector>

Player::Player(Decoder* d) : decoder(d) {}

Player::~Player() {
  Halt();
  wait();
}

void Player::Push(AVFrame* frame) {
  if (!running) {
    av_frame_free(&frame);
    return;
  }
  std::unique_lock<std::mutex> l(lock);
  // A full queue holds the decoder until it has played down to kRefill, so that the decoder
  // then decodes a run of frames back to back instead of one frame per frame taken. A flush
  // or a stop always frees it.
  if (queue.size() >= kQueue) {
    const int seen = flushes;
    space.wait(l, [&] { return !running || flushes != seen || queue.size() <= kRefill; });
  }
  if (!running) {
    av_frame_free(&frame);
    return;
  }
  queue.push_back(frame);
  available.notify_all();
  // Without a device nothing keeps time: each frame is handed over in lockstep, so what a
  // flush or a seek finds queued, and so a whole run, is the same every time.
  if (nullOutput)
    while (running && (playing || skip) && (!queue.empty() || holding)) space.wait(l);
}

void Player::Flush() {
  std::unique_lock<std::mutex> l(lock);
  for (AVFrame* f : queue) av_frame_free(&f);
  queue.clear();
  ++flushes;
  space.notify_all();
}

int Player::Queued() {
  std::unique_lock<std::mutex> l(lock);
  return int(queue.size());
}

bool Player::Drained() {
  std::unique_lock<std::mutex> l(lock);
  return queue.empty() && !holding;
}

bool Player::Late() {
  return !nullOutput && Queued() < 4;
}

void Player::Play() {
  std::unique_lock<std::mutex> l(lock);
  playing = true;
  resume.notify_all();
}

void Player::Pause() {
  std::unique_lock<std::mutex> l(lock);
  playing = false;
  space.notify_all();
}

void Player::Wake() {
  std::unique_lock<std::mutex> l(lock);
  resume.notify_all();
}

void Player::Halt() {
  {
    std::unique_lock<std::mutex> l(lock);
    running = false;
    // Set before the wake-ups, so the loop cannot fall back into the pause wait.
    playing = true;
    available.notify_all();
    space.notify_all();
    resume.notify_all();
  }
  Flush();
}

AVFrame* Player::Take(int& generation) {
  std::unique_lock<std::mutex> l(lock);
  if (holding && nullOutput) space.notify_all();
  holding = false;
  for (;;) {
    // A loop, so that a spurious wake-up never lets a paused player take a frame.
    while (!playing && !skip && running) resume.wait(l);
    if (!running) return nullptr;
    if (!queue.empty()) break;
    available.wait(l);
  }
  AVFrame* frame = queue.front();
  queue.pop_front();
  holding = true;
  generation = flushes;
  // Only a decoder in lockstep or one the queue has played down for is woken.
  if (nullOutput || queue.size() <= kRefill) space.notify_all();
  return frame;
}

void Player::run() {
  skip = false;
  samples = 0;
  const int frameBytes = format.bytesPerFrame();
  std::unique_ptr<QAudioOutput> output;
  QIODevice* sink = nullptr;
  int period = frameBytes;
  if (!nullOutput) {
    output = std::make_unique<QAudioOutput>(device, format);
    output->setBufferSize(format.sampleRate() * frameBytes / 10);
    sink = output->start();
    period = qMax(output->periodSize(), frameBytes);
  }
  const int capacity = 2 * qMax(output ? output->bufferSize() : 0, period);
  std::unique_ptr<AVFifo, void (*)(AVFifo*)> fifo(av_fifo_alloc2(size_t(capacity), 1, 0),
                                                  [](AVFifo* f) { av_fifo_freep2(&f); });
  std::vector<char> chunk(static_cast<size_t>(period));

  auto fail = [&] {
    QAudio::Error e = output->error();
    if (e == QAudio::NoError || e == QAudio::UnderrunError) return false;
    decoder->stop.Set();
    Halt();
    emit decoder->Error(4, int(e), QString(), serial);
    return true;
  };
  // While the device is full, the thread sleeps about as long as the device takes to play
  // the missing room (at least 1 ms, at most a period) instead of checking every 3 ms.
  const int bytesPerMs = qMax(1, format.bytesForDuration(1000));
  const int periodMs = qMax(1, period / bytesPerMs);
  // Whole periods go to the device, each once it has room for it.
  auto drain = [&] {
    while (running && av_fifo_can_read(fifo.get()) >= size_t(period)) {
      av_fifo_read(fifo.get(), chunk.data(), size_t(period));
      for (int room = output->bytesFree(); running && room < period; room = output->bytesFree()) {
        if (fail()) return;
        QThread::msleep(unsigned(qBound(1, (period - room) / bytesPerMs, periodMs)));
      }
      if (!running) return;
      sink->write(chunk.data(), period);
      samples += period / frameBytes;
    }
  };

  if (output && (!sink || !fifo)) {
    decoder->stop.Set();
    QAudio::Error e = output->error() != QAudio::NoError ? output->error() : QAudio::OpenError;
    Halt();
    emit decoder->Error(4, int(e), QString(), serial);
  }
  int taken = 0;
  while (AVFrame* frame = Take(taken)) {
    if (frame->width != 0) {
      emit decoder->Paint(frame, serial);
      // A picture taken before the latest flush belongs to the place before a seek: it must
      // not end the seek's skip, or the sound before the new first picture would play.
      if (taken == flushes) skip = false;
    } else if (skip) {
      av_frame_free(&frame);
    } else if (!output) {
      samples += frame->nb_samples;
      av_frame_free(&frame);
    } else if (fail()) {
      av_frame_free(&frame);
      break;
    } else {
      // A frame longer than the FIFO's free room goes in pieces, draining whole periods
      // between them, so no sound is dropped and the FIFO never overflows.
      const uint8_t* data = frame->data[0];
      size_t left = size_t(frame->nb_samples) * size_t(frameBytes);
      while (left > 0 && running) {
        size_t n = qMin(left, av_fifo_can_write(fifo.get()));
        if (n > 0) av_fifo_write(fifo.get(), data, n);
        data += n;
        left -= n;
        drain();
      }
      av_frame_free(&frame);
    }
  }
  if (output) output->stop();
}
