#include "WMain.h"

#include "exams/MExam.h"
#include "playback/MVideo.h"
#include "window/BButton.h"
#include "window/MError.h"
#include "window/MImage.h"
#include "window/MLoad.h"
#include "window/MText.h"
#include "window/TabOrder.h"
#include "window/WFoot.h"
#include "window/WHead.h"
#include "window/WLoad.h"
#include "window/WLogo.h"

#include <QLabel>
#include <QPushButton>

#include <cmath>
#include <initializer_list>

extern "C" {
#include <libavutil/frame.h>
}

WMain::WMain() {
  // The player's keys act while it has the focus; a click on the picture gives it back.
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(tr("Player"));
}

void WMain::Init() {
  // Stacking order, bottom to top: video surface, image view, loading overlay, exam view, text
  // view, side button, error overlay, foot bar, logo page, head bar.
  image = new MImage(this);
  image->hide();
  load = new MLoad(this);
  exam = new MExam(this);
  exam->hide();
  text = new MText(this);
  text->hide();
  side = new BButton("side_on", tr("Toggle Sidebar"), 22, 34);
  side->setParent(this);
  side->setStyleSheet("background: rgba(0, 0, 0, 0.4); border-radius: 3px");
  side->hide();
  error = new MError(this);
  foot = new WFoot(this);
  logo->raise();
  head->raise();
  // Tab goes through the player before the side panel: the head bar, the foot bar, then the
  // views over the picture.
  QWidget* last = this;
  for (QWidget* root : std::initializer_list<QWidget*>{head, foot, error, load, exam, text, side})
    last = TabOrder::Follow(last, root);
  ready = true;
  HideAll();
  SideIcons();
  resizeEvent(nullptr);
}

void WMain::HideAll() {
  started = false;
  load->Hide();
  error->hide();
  exam->hide();
  text->hide();
  image->hide();
  foot->hide();
  side->hide();
  if (video) video->Show(0, 0);
}

void WMain::Controls(bool show) {
  if (!ready) return;
  if (show) {
    idle = 0;
  } else if (Keyboard() || ++idle != 3) {
    // A bar that holds the keyboard focus stays: hiding it would drop the focus.
    return;
  }
  foot->setVisible(show && started);
  if (head->isVisible() == show) return;
  head->setVisible(show);
  setCursor(!show && window()->isFullScreen() ? Qt::BlankCursor : Qt::ArrowCursor);
}

bool WMain::Keyboard() const {
  const QWidget* now = window()->focusWidget();
  return now && ((head && head->isAncestorOf(now)) || (foot && foot->isAncestorOf(now)));
}

void WMain::SideIcons() {
  if (!ready) return;
  const QIcon& icon = !sideOn ? iSide : narrow ? iSideOnV : iSideOn;
  side->setIcon(icon);
  foot->side->setIcon(icon);
}

void WMain::Paint(AVFrame* frame) {
  if (video)
    video->Paint(frame);
  else
    av_frame_free(&frame);
  if (!load->hidden) load->Hide();
}

void WMain::Loading(double progress, const QString& text, bool offline) {
  logo->hide();
  error->hide();
  if (!(progress >= 1)) {
    load->hidden = false;
    load->ring->Show(progress);
    load->Status(text, offline);
    load->show();
  } else {
    load->Hide();
  }
}

QRect WMain::Letterbox(const QSize& pane, const QSize& video) {
  const int w = pane.width(), h = pane.height();
  if (video.isEmpty()) return QRect(QPoint(0, 0), pane);
  const int fw = int(std::lround(double(h) * video.width() / video.height()));
  const int fh = int(std::lround(double(w) * video.height() / video.width()));
  if (h < fh) return QRect((w - fw) / 2, 0, fw, h);
  return QRect(0, (h - fh) / 2, w, fh);
}

void WMain::resizeEvent(QResizeEvent*) {
  const int w = width(), h = height();
  logo->setFixedSize(w, h);
  head->setFixedWidth(w);
  if (!ready) return;
  if (video) {
    const QRect r = Letterbox(size(), QSize(vw, vh));
    video->Size(r.topLeft(), r.size());
  }
  load->setFixedSize(w, h);
  error->setFixedSize(w, h);
  exam->setFixedSize(w, h);
  text->setFixedSize(w, h);
  image->setFixedSize(w, h);
  side->move(w - 48, h - 48);
  foot->move(0, h - foot->height());
  foot->setFixedWidth(w);
}
