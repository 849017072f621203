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
  // One wait only: a flush or a stop always frees a blocked decoder.
  if (queue.size() >= kQueue) space.wait(l);
  if (!running)
    av_frame_free(&frame);
  else
    queue.push_back(frame);
  available.notify_all();
}

void Player::Flush() {
  std::unique_lock<std::mutex> l(lock);
  for (AVFrame* f : queue) av_frame_free(&f);
  queue.clear();
  space.notify_all();
}

int Player::Queued() {
  std::unique_lock<std::mutex> l(lock);
  return int(queue.size());
}

void Player::Play() {
  std::unique_lock<std::mutex> l(lock);
  playing = true;
  resume.notify_all();
}

void Player::Pause() {
  playing = false;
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

void Player::run() {
  skip = false;
  const int frameBytes = format.bytesPerFrame();
  QAudioOutput output(device, format);
  output.setBufferSize(format.sampleRate() * frameBytes / 10);
  QIODevice* sink = output.start();
  const int period = qMax(output.periodSize(), frameBytes);
  const int capacity = 2 * qMax(output.bufferSize(), period);
  std::unique_ptr<AVFifo, void (*)(AVFifo*)> fifo(av_fifo_alloc2(size_t(capacity), 1, 0),
                                                  [](AVFifo* f) { av_fifo_freep2(&f); });
  std::vector<char> chunk(static_cast<size_t>(period));

  auto fail = [&] {
    QAudio::Error e = output.error();
    if (e == QAudio::NoError || e == QAudio::UnderrunError) return false;
    decoder->stop = true;
    Halt();
    emit decoder->Error(4, int(e), QString());
    return true;
  };
  // Whole periods go to the device, each once it has room for it.
  auto drain = [&] {
    while (running && av_fifo_can_read(fifo.get()) >= size_t(period)) {
      av_fifo_read(fifo.get(), chunk.data(), size_t(period));
      while (running && output.bytesFree() < period) {
        if (fail()) return;
        QThread::msleep(3);
      }
      if (running && sink) sink->write(chunk.data(), period);
    }
  };

  if (!sink || !fifo) {
    decoder->stop = true;
    QAudio::Error e = output.error() != QAudio::NoError ? output.error() : QAudio::OpenError;
    Halt();
    emit decoder->Error(4, int(e), QString());
  }
  while (running) {
    AVFrame* frame = nullptr;
    {
      std::unique_lock<std::mutex> l(lock);
      // A loop, so that a spurious wake-up never lets a paused player take a frame.
      while (!playing && !skip && running) resume.wait(l);
      if (queue.empty()) {
        if (!running) break;
        available.wait(l);
        if (queue.empty()) continue;
      }
      if (!running) break;
      frame = queue.front();
      queue.pop_front();
      space.notify_all();
    }
    if (frame->width != 0) {
      emit decoder->Paint(frame);
      skip = false;
      continue;
    }
    if (skip) {
      av_frame_free(&frame);
      continue;
    }
    if (fail()) {
      av_frame_free(&frame);
      break;
    }
    // A frame longer than the FIFO's free room goes in pieces, draining whole periods between
    // them, so no sound is dropped and the FIFO never overflows.
    const uint8_t* data = frame->data[0];
    size_t left = size_t(frame->nb_samples) * size_t(frameBytes);
    while (left > 0 && running) {
      size_t room = av_fifo_can_write(fifo.get());
      size_t n = qMin(left, room);
      if (n > 0) av_fifo_write(fifo.get(), data, n);
      data += n;
      left -= n;
      drain();
    }
    av_frame_free(&frame);
  }
  output.stop();
}
