#include "Win.h"

#include "app/Configs.h"
#include "app/WDialog.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/WMedia.h"
#include "library/WSide.h"
#include "window/BButton.h"
#include "window/Icon.h"
#include "window/WFoot.h"
#include "window/WGain.h"
#include "window/WHead.h"
#include "window/WLogo.h"
#include "window/WMain.h"
#include "window/WRate.h"
#include "window/WSlider.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkProxyFactory>
#include <QSizeGrip>
#include <QSqlQuery>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

QFontMetrics* Win::fmetrics = nullptr;

Win::Win() {
  hide();
  setAttribute(Qt::WA_DontCreateNativeAncestors);
  setWindowModality(Qt::NonModal);
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  setFocusPolicy(Qt::ClickFocus);
  // The player side never mirrors; only the side panel follows the language.
  setLayoutDirection(Qt::LeftToRight);
  setMinimumSize(352, 198);
  resize(900, 600);

  QFont font("kvfont", 100);
  const int avg = std::max(QFontMetrics(font).averageCharWidth(), 1);
  font.setPointSize(int(std::floor(7800.0 / avg)));
  fmetrics = new QFontMetrics(font);

  grid = new QGridLayout(this);
  grid->setSpacing(1);
  grid->setContentsMargins(0, 0, 0, 0);

  main = new WMain;
  main->setObjectName("main");
  main->setMinimumSize(250, 197);
  main->setAttribute(Qt::WA_Hover);
  main->logo = new WLogo(main);
  main->head = new WHead(main);
  grid->addWidget(main, 0, 0);

  side = new WSide;
  side->setParent(this);
  side->setObjectName("side");
  side->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  side->setFixedWidth(350);
  side->setMinimumHeight(0);
  side->setLayoutDirection(CONFS->ltr ? Qt::LeftToRight : Qt::RightToLeft);
  side->Home();

  Layout();

  grip = new QSizeGrip(this);
  grip->setFixedSize(16, 16);

  // On screen now, while the rest is being built.
  show();
  setCursor(Qt::WaitCursor);
  QCoreApplication::processEvents();

  Icon::Fill();
  side->Init();
  main->Init();

  // The playback engine joins here: the decoder (with its presentation thread and downloader)
  // is created, the media library's log level set to quiet, their threads started, WMedia*
  // declared to the meta-type system, the decoder's six signals connected, and the decoder told
  // the video area's size in device pixels.

  main->installEventFilter(this);

  WHead* head = main->head;
  connect(head->pin, &QPushButton::clicked, this, &Win::OnTop);
  connect(head->min, &QPushButton::clicked, this, &Win::Minimize);
  connect(head->max, &QPushButton::clicked, this, &QWidget::showMaximized);
  connect(head->norm, &QPushButton::clicked, this, &QWidget::showNormal);
  connect(head->full, &QPushButton::clicked, this, &QWidget::showFullScreen);
  connect(head->exit, &QPushButton::clicked, this, &QWidget::close);
  WFoot* foot = main->foot;
  connect(foot->play, &QPushButton::clicked, this, &Win::PlayTog);
  connect(foot->seek, &QSlider::valueChanged, this, &Win::Jump);
  // Connected before the stored values are set, so a stored value other than the sliders'
  // initial ones takes effect through the handlers at once.
  connect(foot->gain->slider, &QSlider::valueChanged, this, &Win::Gain);
  foot->gain->slider->setValue(CONFS->pgain);
  connect(foot->rate->slider, &QSlider::valueChanged, this, &Win::Rate);
  foot->rate->slider->setValue(CONFS->prate);
  connect(foot->side, &QPushButton::clicked, this, &Win::SideTog);
  connect(main->side, &QPushButton::clicked, this, &Win::SideTog);
  // The error overlay's Retry, Redownload and Go to Exam are connected here.

  // Every request to the service goes through here: the system's proxy settings apply, a
  // stalled transfer ends after a minute, and server certificates are verified (Qt's default,
  // never turned off): a failed check is a network error like any other.
  // A proxy the process chooses later (QNetworkProxy::setApplicationProxy) replaces the
  // system's; one chosen before this point is replaced by it.
  QNetworkProxyFactory::setUseSystemConfiguration(true);
  nam.setTransferTimeout(60000);
  nam.setAutoDeleteReplies(true);

  // The stored upload queue is sent and the update check started here.

  tick = startTimer(1000, Qt::CoarseTimer);
  setCursor(Qt::ArrowCursor);
}

bool Win::DbError(const QSqlError& err) {
  if (err.type() == QSqlError::NoError) return false;
  dberr = err;
  (new WDialog(this))
      ->Button(tr("Reset APP"), [] { CONFS->Reset(); })
      ->Message("<p>" + tr("DB %1 Error.").arg(int(err.type())) + "</p><p>" +
                    err.text().toHtmlEscaped() + "</p>",
                true);
  return true;
}

void Win::SideTog() {
  side->setVisible(side->isHidden());
  main->sideOn = !side->isHidden();
  main->SideIcons();
}

void Win::PlayTog() {
  // Pausing and resuming act on the decoder's presentation thread; without a decoder there is
  // nothing to toggle.
}

void Win::Step(int, int) {
  // A seek relative to the decoder's last second; without an opened media it does nothing.
}

void Win::Jump(int) {
  // The seek slider's release asks the decoder to seek; without an opened media it does
  // nothing.
}

void Win::Gain(int value) {
  CONFS->pgain = value;
  // The decoder's volume (value × 0.01) and its changed flag are written here.
}

void Win::Rate(int value) {
  CONFS->prate = value;
  const double tempo = 0.5 + 0.1 * value;
  // The decoder's tempo and its changed flag are written here, and the notice about raised
  // speeds is shown (once acknowledged, never again).
  main->foot->rate->label->setText(QString::asprintf("%01.1fx", tempo));
}

void Win::SetPlaying(bool on) {
  playing = on;
  WFoot* foot = main->foot;
  foot->play->setIcon(on ? foot->iPause : foot->iPlay);
  // The display is kept awake here while a video plays.
}

void Win::OnTop() {
  ontop = !ontop;
  setWindowFlag(Qt::WindowStaysOnTopHint, ontop);
  // Changing the window's flags hides it.
  show();
  WHead* head = main->head;
  head->pin->setIcon(ontop ? head->iPinOn : head->iPin);
}

void Win::Minimize() {
  // Some window managers do not minimise a frameless window: the frame comes back only for
  // the request.
  setWindowFlag(Qt::FramelessWindowHint, false);
  show();
  showMinimized();
  setWindowFlag(Qt::FramelessWindowHint, true);
  show();
}

void Win::FullTog() { isFullScreen() ? showNormal() : showFullScreen(); }

void Win::Layout() {
  if (grip) grip->move(width() - grip->width(), height() - grip->height());
  const int n = width() < 651;
  if (n == narrow) return;
  narrow = n;
  main->narrow = n;
  main->SideIcons();
  // The grid takes no size hint from a widget of Ignored policy and would squeeze the panel's
  // column below its fixed width (clipping the panel's right edge) while the window is less
  // than twice as wide: the column itself is given the panel's width.
  if (n) {
    side->setMinimumWidth(0);
    side->setMaximumWidth(QWIDGETSIZE_MAX);
    grid->setColumnMinimumWidth(1, 0);
    grid->addWidget(side, 1, 0);
  } else {
    side->setFixedWidth(350);
    grid->setColumnMinimumWidth(1, 350);
    grid->addWidget(side, 0, 1);
  }
}

bool Win::Key(QKeyEvent* e) {
  main->Controls(true);
  WFoot* foot = main->foot;
  if (!foot) return false;
  WSlider* volume = foot->gain->slider;
  WSlider* speed = foot->rate->slider;
  switch (e->key()) {
    case Qt::Key_Escape:
      if (isFullScreen()) showNormal();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      FullTog();
      return true;
    case Qt::Key_Left:
      Step(-10, 1);
      return true;
    case Qt::Key_Right:
      Step(10, 16);
      return true;
    case Qt::Key_Up:
      volume->setValue(volume->value() + 1);
      return true;
    case Qt::Key_Down:
      volume->setValue(volume->value() - 1);
      return true;
    case Qt::Key_Space:
    case Qt::Key_MediaPlay:
      PlayTog();
      return true;
    case Qt::Key_BracketLeft:
      speed->setValue(speed->value() - 1);
      return true;
    case Qt::Key_BracketRight:
      speed->setValue(speed->value() + 1);
      return true;
    default:
      return false;
  }
}

void Win::Close(QEvent* e) {
  // The window never closes by the toolkit's default: the event loop ends instead.
  e->ignore();
  // A running exam attempt refuses here, after telling the user why.
  hide();
  QCoreApplication::processEvents();
  // The playback stops here: its position is stored, its watched ranges are queued without
  // being sent, and the decoder thread is ended and waited for.
  CONFS->Update("prate", CONFS->prate);
  CONFS->Update("pgain", CONFS->pgain);
  QCoreApplication::quit();
}

bool Win::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::Timer:
      if (static_cast<QTimerEvent*>(e)->timerId() != tick) break;
      setAttribute(Qt::WA_Mapped);
      if (playing) main->Controls(false);
      return true;
    case QEvent::KeyPress:
      if (Key(static_cast<QKeyEvent*>(e))) return true;
      break;
    case QEvent::MouseButtonRelease: {
      const Qt::MouseButton b = static_cast<QMouseEvent*>(e)->button();
      if (b == Qt::BackButton) {
        Step(-10, 1);
        return true;
      }
      if (b == Qt::ForwardButton) {
        Step(10, 16);
        return true;
      }
      break;
    }
    case QEvent::Resize:
      Layout();
      return true;
    case QEvent::Close:
      Close(e);
      return true;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
      // With "ppause" on and a decoder, both show the bars; activation then resumes the
      // playback and deactivation pauses it.
      return true;
    case QEvent::WindowStateChange: {
      WHead* head = main->head;
      head->norm->setVisible(isMaximized() || isFullScreen());
      head->max->setVisible(!isMaximized());
      head->full->setVisible(!isFullScreen());
      main->Controls(true);
      return true;
    }
    default:
      break;
  }
  return QFrame::event(e);
}

bool Win::eventFilter(QObject* o, QEvent* e) {
  if (o != main) return QFrame::eventFilter(o, e);
  switch (e->type()) {
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(e);
      if (m->button() != Qt::LeftButton) {
        drag = false;
      } else if (!isFullScreen()) {
        drag = true;
        anchor = m->globalPos();
      }
      return true;
    }
    case QEvent::MouseButtonRelease:
      drag = false;
      if (static_cast<QMouseEvent*>(e)->button() == Qt::MiddleButton) FullTog();
      return true;
    case QEvent::MouseButtonDblClick:
      if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) PlayTog();
      return true;
    case QEvent::MouseMove:
      if (drag) {
        const QPoint g = static_cast<QMouseEvent*>(e)->globalPos();
        move(pos() + g - anchor);
        anchor = g;
      }
      return true;
    case QEvent::Wheel: {
      WSlider* volume = main->foot->gain->slider;
      // Horizontal scrolling (no vertical delta) lowers the volume like scrolling down.
      volume->setValue(volume->value() +
                       (static_cast<QWheelEvent*>(e)->angleDelta().y() > 0 ? 1 : -1));
      return true;
    }
    case QEvent::HoverMove:
      main->Controls(true);
      return true;
    case QEvent::Resize:
      // The decoder is told the video area's new size in device pixels here.
      return false;
    default:
      return false;
  }
}

// Playback control replaces Start, Stop and Remove's stop of a playing media; the exam flow
// replaces ExamActive.
void Win::Start(WContent*) {}

void Win::Stop(bool, bool) {}

void Win::Remove(WMedia* media) {
  for (bool low : {false, true})
    QFile::remove(folder.absoluteFilePath(MediaItem::File(media->item.Name(low))));
}

bool Win::ExamActive() {
  return false;
}
