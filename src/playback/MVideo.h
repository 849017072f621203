#pragma once

#include <QPoint>
#include <QSize>

struct AVFrame;

// A video surface inside the player view: holds the current picture (owned) and the video size
// last given to Show. MVideoC paints RGB pictures; MVideoG converts YUV planes on the GPU.
class MVideo {
public:
  virtual ~MVideo();
  // Places the surface widget at pos with a fixed size.
  virtual void Size(const QPoint& pos, const QSize& size) = 0;
  // Visible for a positive width; a new size drops the previous video's last picture.
  virtual void Show(int w, int h) = 0;
  // Takes ownership of frame (or none) in place of the current picture and repaints.
  virtual void Paint(AVFrame* frame) = 0;

  AVFrame* Frame() const { return frame; }
  QSize Video() const { return video; }

protected:
  // Frees the current picture and keeps `next` instead.
  void Replace(AVFrame* next);

  AVFrame* frame = nullptr;
  QSize video;
};
