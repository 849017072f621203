#pragma once

#include <QObject>
#include <QPoint>
#include <QThread>

#include <atomic>

class Preview;
class QImage;
class WFoot;
class WPreview;
class WSlider;

// The seek bar's previews of the playing media: as the pointer moves over the bar, the time and
// the chapter show at once and the picture follows when the worker has made it; beyond the
// playable part, and for audio, the texts stay alone. Owns the worker and its thread. The seek
// bar's chapter tool tip gives way to the preview while a media is set. GUI thread.
class Previews : public QObject {
  Q_OBJECT

public:
  // area: where the preview floats (the player view, which holds the foot bar).
  Previews(WFoot* foot, QWidget* area, QObject* parent);
  ~Previews() override;

  // A started media: its cache file, the count of its bytes written so far, and whether it has
  // pictures.
  void Media(const QString& file, const std::atomic<qint64>* written, bool video);
  // The media stopped: the preview goes, and with it the media's pictures.
  void Stop();

  // The second a press at x would seek to: the slider's own mapping, handle and all.
  static int Second(const WSlider* slider, int x);

  Preview* worker;
  WPreview* view;

protected:
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  void Hover(int x);
  void Leave();
  void Shown(int serial, int second, const QImage& picture);
  // The bottom centre of the preview for pointer column x of the seek bar.
  QPoint Anchor(int x) const;

  WFoot* foot;
  // The bar's own address: while the foot bar is destroyed its children's hide events still
  // reach the filter, and the foot is no longer one to read from.
  WSlider* const seek;
  QThread thread;
  bool active = false;
  bool video = false;
  int asked = 0;     // the serial of the request whose answer is wanted; 0: none
  int wanted = -1;   // its second
  int x = 0;
};
