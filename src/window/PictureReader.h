#pragma once

#include <QImage>
#include <QSize>

class QIODevice;
class QString;

// Pictures come from the network, so a small file may describe an enormous picture: its size
// is read from the header before anything is decoded, a picture above `MaxPixels` is refused,
// and the rest are decoded no larger than the box their view can show (the format's own scaled
// decoding where it has one, so a large JPEG never exists at full size in memory).
class PictureReader {
public:
  // 25 megapixels: far above any cover or illustration a course carries (a 4K frame is 8.3),
  // and a full decode of it, for formats that cannot decode smaller, stays near 100 MB for a
  // moment.
  static constexpr qint64 MaxPixels = 25'000'000;

  // The picture scaled down, shape kept, to fit within box (a box of 0 × 0 keeps its size);
  // a null image for anything unreadable or above the bound.
  static QImage Read(QIODevice* device, QSize box);
  static QImage Read(const QString& file, QSize box);
  // The size Read gives for box: the picture's size as its header declares it, fitted into the
  // box; an invalid size when it cannot be read or is above the bound.
  static QSize Size(QIODevice* device, QSize box);
  // size scaled down, shape kept, to fit within box; unchanged when it fits or box is empty.
  static QSize Fitted(QSize size, QSize box);
};
