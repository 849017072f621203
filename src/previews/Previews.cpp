#include "previews/Previews.h"

#include "previews/Preview.h"
#include "previews/WPreview.h"
#include "window/LTime.h"
#include "window/WFoot.h"
#include "window/WSlider.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTime>

#include <algorithm>
#include <cmath>

Previews::Previews(WFoot* f, QWidget* area, QObject* parent)
    : QObject(parent), worker(new Preview), view(new WPreview(area)), foot(f), seek(f->seek) {
  worker->moveToThread(&thread);
  connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
  connect(worker, &Preview::Shown, this, &Previews::Shown);
  thread.start(QThread::LowestPriority);
  // Moves over the bar without a button held reach the filter too.
  seek->setMouseTracking(true);
  seek->installEventFilter(this);
}

Previews::~Previews() {
  thread.quit();
  thread.wait();
}

void Previews::Media(const QString& file, const std::atomic<qint64>* written, bool pictures) {
  Leave();
  active = true;
  video = pictures;
  worker->Media(file, written);
}

void Previews::Stop() {
  Leave();
  active = false;
  video = false;
  worker->Stop();
}

int Previews::Second(const WSlider* s, int px) {
  // The slider's own option, with the part it last saw the pointer over: a press takes the same
  // handle (a larger one while hovered) and so the same second.
  const QStyleOptionSlider opt = s->Option();
  QStyle* style = s->style();
  const QRect groove = style->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, s);
  const QRect handle = style->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s);
  const int length = handle.width();
  const int from = groove.x();
  const int to = groove.right() - length + 1;
  // A press puts the handle's centre under the pointer.
  const int centre = handle.center().x() - handle.x();
  return QStyle::sliderValueFromPosition(opt.minimum, opt.maximum, px - centre - from, to - from,
                                         opt.upsideDown);
}

bool Previews::eventFilter(QObject* o, QEvent* e) {
  if (o != seek || !active) return QObject::eventFilter(o, e);
  switch (e->type()) {
    case QEvent::MouseMove:
      Hover(static_cast<QMouseEvent*>(e)->pos().x());
      return false;
    case QEvent::Leave:
    case QEvent::Hide:
      Leave();
      return false;
    case QEvent::ToolTip:
      // The preview shows the chapter's title itself.
      return true;
    default:
      return false;
  }
}

void Previews::Hover(int px) {
  const WSlider* seek = foot->seek;
  x = px;
  const int second = Second(seek, px);
  // The chapter whose gap in the band, as the bar paints it, lies under or left of the pointer:
  // both columns of a gap already belong to the chapter that starts there.
  QString title;
  if (seek->chapters) {
    const double scale = double(seek->width()) / std::max(seek->maximum(), 1);
    for (const Chapter& c : *seek->chapters) {
      if (std::lround(std::clamp(c.start * scale, -1.0, seek->width() + 1.0)) - 1 > px) break;
      title = c.title;
    }
  }
  view->Texts(QTime(0, 0).addSecs(second).toString(foot->time->format), title);
  // Where a press would do nothing, nothing is downloaded to show: the time alone.
  if (video && px < seek->width() * seek->fraction) {
    // Moves within one second ask once.
    if (!asked || second != wanted) asked = worker->Ask(second);
    wanted = second;
  } else {
    if (asked) worker->Cancel();
    asked = 0;
    view->Picture({});
  }
  view->Place(Anchor(px));
}

void Previews::Leave() {
  if (asked) worker->Cancel();
  asked = 0;
  view->hide();
}

void Previews::Shown(int serial, int, const QImage& picture) {
  if (serial != asked || !active) return;
  view->Picture(picture);
  view->Place(Anchor(x));
}

QPoint Previews::Anchor(int px) const {
  const WSlider* seek = foot->seek;
  return seek->mapTo(view->parentWidget(), QPoint(px, seek->height() / 2 - 8));
}
