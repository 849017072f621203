#include "Win.h"

#include "app/Configs.h"
#include "app/Database.h"
#include "app/Paths.h"
#include "app/Schema.h"
#include "app/WDialog.h"
#include "control/Controller.h"
#include "exams/MExam.h"
#include "library/Elide.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/WExam.h"
#include "library/WMedia.h"
#include "library/SAdd.h"
#include "library/WSide.h"
#include "platform/Mpris.h"
#include "platform/Sleep.h"
#include "progress/Seen.h"
#include "previews/Previews.h"
#include "service/UpdateCheck.h"
#include "service/Uploads.h"
#include "window/BButton.h"
#include "window/Icon.h"
#include "window/MError.h"
#include "window/MLoad.h"
#include "window/WFoot.h"
#include "window/WGain.h"
#include "window/WHead.h"
#include "service/PictureQueue.h"
#include "service/Sync.h"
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
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkProxyFactory>
#include <QSizeGrip>
#include <QScreen>
#include <QThread>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

extern "C" {
#include <libavutil/frame.h>
}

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
  delete fmetrics;  // a window made again (tests) measures again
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

  // Before the course list, whose rows show its figures.
  seen = new Seen(this);
  side = new WSide(seen);
  side->setParent(this);
  side->setObjectName("side");
  side->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  side->setFixedWidth(350);
  side->setMinimumHeight(0);
  side->setLayoutDirection(CONFS->ltr ? Qt::LeftToRight : Qt::RightToLeft);
  // The list's first filling reports its error too.
  connect(side->courses, &SCourses::DbError, this, &Win::DbError);
  side->Home();

  Layout();

  grip = new QSizeGrip(this);
  grip->setFixedSize(16, 16);

  // On screen now, while the rest is being built. A click can wait: the course rows it would
  // reach act on pages that do not exist yet.
  show();
  setCursor(Qt::WaitCursor);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

  Icon::Fill();
  side->Init(&nam, this);
  side->course->seen = seen;
  main->Init();
  connect(side, &WSide::Open, this, [this](const QByteArray& l, const QByteArray& c, bool keyed) {
    side->course->keyed = keyed;
    Course(l, c, false);
  });
  connect(side, &WSide::Logo, this, [this] {
    main->HideAll();
    main->logo->show();
  });
  connect(side->course, &SCourse::Chosen, this, [this](WContent* c) { Start(c); });
  connect(side->course, &SCourse::Remove, this, [this](WMedia* m) { Remove(m); });
  // The rows made next are the opening course's; the download list may now list its files.
  connect(side->course, &SCourse::Rebuilding, this, [this] {
    side->course->lid = lid;
    side->course->cid = cid;
    side->downloads->Synced(lid, cid);
  });
  // The rows go with the old view: what plays from them stops first.
  connect(side->course, &SCourse::Rebuilding, this, [this] { Stop(true, false); });
  // Before the controller: its Stop saves and posts.
  uploads = new Uploads(&nam, this);
  connect(uploads, &Uploads::DbError, this, &Win::DbError);
  ctl = new Controller(
      uploads, seen,
      [this](bool pause, const QByteArray& mid) { side->downloads->Pause(pause, mid); },
      [this](const QByteArray& mid, const std::function<void()>& remove) {
        side->downloads->Release(mid, remove);
      },
      this);
  sleep = new Sleep(this);
  connect(ctl, &Controller::Picture, main, &WMain::Paint);
  connect(ctl, &Controller::Loading, main, &WMain::Loading);
  connect(ctl, &Controller::Failed, this, &Win::Error);
  connect(ctl, &Controller::Started, this, &Win::Started);
  connect(ctl, &Controller::Downloading, this, &Win::Downloading);
  connect(ctl, &Controller::Second, main->foot, &WFoot::Playing);
  connect(ctl, &Controller::Playing, this, [this](bool on) {
    // Also a pause or resume from the media controls shows the bars.
    main->Controls(true);
    WFoot* foot = main->foot;
    foot->play->setIcon(on ? foot->iPause : foot->iPlay);
    sleep->Hold(on && ctl->Current() && !ctl->track.audio);
    if (mpris) mpris->Update();
  });
  // A playback's beginning and its end show the controls and the side panel.
  for (auto report : {&Controller::Began, &Controller::Ended})
    connect(ctl, report, this, [this] {
      main->Controls(true);
      SideShow();
    });
  connect(ctl, &Controller::DbError, this, &Win::DbError);
  Area();
  previews = new Previews(main->foot, main, this);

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
  // The sliders follow the controller, whoever set the value (the slider, a key, the media
  // controls).
  connect(ctl, &Controller::VolumeChanged, foot->gain->slider, &QSlider::setValue);
  connect(ctl, &Controller::RateChanged, this, &Win::Rated);
  // A stored value equal to a slider's initial one changes nothing and emits nothing, so the
  // handlers are connected afterwards and run once: else the engine keeps its full volume.
  foot->gain->slider->setValue(CONFS->pgain);
  foot->rate->slider->setValue(CONFS->prate);
  connect(foot->gain->slider, &QSlider::valueChanged, this, &Win::Gain);
  connect(foot->rate->slider, &QSlider::valueChanged, this, &Win::Rate);
  Gain(foot->gain->slider->value());
  Rate(foot->rate->slider->value());
  mpris = new Mpris(ctl, this);
  connect(mpris, &Mpris::Raise, this, &Win::Front);
  connect(mpris, &Mpris::Quit, this, &QWidget::close);
  connect(mpris, &Mpris::Halt, this, [this] { Stop(false, false); });
  connect(mpris, &Mpris::Go, this, [this](int step) {
    if (media && side->course)
      if (WMedia* m = side->course->Neighbour(media, step)) Start(m);
  });
  connect(foot->side, &QPushButton::clicked, this, &Win::SideTog);
  connect(main->side, &QPushButton::clicked, this, &Win::SideTog);
  // None of them hides the overlay: the start does.
  MError* error = main->error;
  connect(error->retry, &QPushButton::clicked, this, [this] { Start(failed); });
  connect(error->redownload, &QPushButton::clicked, this, [this] {
    if (!failed) return;
    Remove(failed);
    Start(failed);
  });
  connect(error->toExam, &QPushButton::clicked, this, [this] { Start(exam); });
  // Offline: Retry asks the hosts again now, Cancel ends the playback as a stop does.
  connect(main->load->retry, &QPushButton::clicked, ctl, &Controller::Retry);
  connect(main->load->cancel, &QPushButton::clicked, this, [this] { Stop(false, false); });
  MExam* view = main->exam;
  view->nam = &nam;
  connect(view, &MExam::Report, this, [this](const QByteArray& body) { Upload(-2, body, false); });
  connect(view, &MExam::DbError, this, &Win::DbError);
  // An update notice that came during the attempt.
  connect(view, &MExam::Ended, this, [this] { Notice(std::exchange(notice, 0)); });
  // A pass checks the exam's row and lifts the locks of the contents that waited for it.
  connect(view, &MExam::Ended, side->course, &SCourse::Marks);

  // Every request to the service goes through here: the system's proxy settings apply, a
  // stalled transfer ends after a minute, and server certificates are verified (Qt's default,
  // never turned off): a failed check is a network error like any other.
  // A proxy the process chooses later (QNetworkProxy::setApplicationProxy) replaces the
  // system's; one chosen before this point is replaced by it.
  QNetworkProxyFactory::setUseSystemConfiguration(true);
  nam.setTransferTimeout(60000);
  nam.setAutoDeleteReplies(true);

  pictures = new PictureQueue(&nam, ImageLimit, this);
  sync = new Sync(&nam, pictures, this);
  connect(sync, &Sync::Began, this, &Win::Opening);
  connect(sync, &Sync::Opened, this, &Win::Opened);
  connect(sync, &Sync::Failed, this, &Win::CourseLoad);
  connect(sync, &Sync::Cover, this, &Win::Cover);
  connect(sync, &Sync::DbError, this, &Win::DbError);
  updates = new UpdateCheck(&nam, this);
  connect(updates, &UpdateCheck::Answered, this, &Win::Notice);
  // What earlier runs could not send goes out before the version check.
  uploads->Flush();
  CheckUpdate();

  tick = startTimer(1000, Qt::CoarseTimer);
  // The keys start with the player.
  main->setFocus(Qt::OtherFocusReason);
  setCursor(Qt::ArrowCursor);
}

Win::~Win() {
  delete ctl;
  // Pictures still on their way belong to the player view: delivered now, they are freed
  // there instead of being lost with the event queue.
  QCoreApplication::sendPostedEvents(main, QEvent::MetaCall);
}

bool Win::DbError(const QSqlError& err) {
  if (err.type() == QSqlError::NoError) return false;
  dberr = err;
  if (dbDialog) return true;
  dbDialog = new WDialog(this);
  if (Database::Busy(err)) {
    dbDialog->Button(WDialog::tr("Close"), nullptr)->Message("<p>" + tr("DB Busy.") + "</p>", true);
    return true;
  }
  // A newer program's library is that program's: no reset is offered, and nothing of it is
  // touched.
  if (Schema::Version() > Schema::kVersion) {
    dbDialog->Button(WDialog::tr("Close"), nullptr)
        ->Message("<p>" + tr("DB Newer.").arg(Paths::Database().toHtmlEscaped()) + "</p>", true);
    return true;
  }
  dbDialog
      ->Button(tr("Reset APP"),
               [this] {
                 // Nothing is deleted before the user has read what goes and where the copy
                 // stays. Each step is the one dialog of its time.
                 const QString backup = Configs::Backup();
                 dbDialog = new WDialog(this);
                 dbDialog
                     ->Button(tr("Reset Now"),
                              [this, backup] {
                                // Without a new instance the library is kept, and this one
                                // goes on.
                                if (CONFS->Reset(backup)) return;
                                dbDialog = new WDialog(this);
                                dbDialog->Button(WDialog::tr("Close"), nullptr)
                                    ->Message(tr("Reset Failed."), true);
                              })
                     ->Button(tr("Cancel"), nullptr)
                     ->Message("<p>" + tr("Reset Sure.").arg(backup.toHtmlEscaped()) + "</p>",
                               true);
               })
      ->Message("<p>" + tr("DB %1 Error.").arg(int(err.type())) + "</p><p>" +
                    err.text().toHtmlEscaped() + "</p>",
                true);
  return true;
}

void Win::SideTog() {
  if (unsupported) return;
  side->setVisible(side->isHidden());
  main->sideOn = !side->isHidden();
  main->SideIcons();
}

void Win::SideShow() {
  if (unsupported) return;
  side->show();
  main->sideOn = true;
  main->SideIcons();
}

QSize Win::Pixels(const QSize& size, const QScreen* screen) {
  return Pixels(size, screen ? screen->devicePixelRatio() : 1.0);
}

QSize Win::Pixels(const QSize& size, qreal ratio) {
  return QSize(int(std::lround(size.width() * ratio)), int(std::lround(size.height() * ratio)));
}

void Win::Area() {
  // The primary screen's ratio: following the window to a screen of another ratio is left out.
  const QSize area = Pixels(main->size(), QGuiApplication::primaryScreen());
  ctl->Size(area.width(), area.height());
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

void Win::FullTog() {
  isFullScreen() ? showNormal() : showFullScreen();
}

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

void Win::Close(QEvent* e) {
  // The window never closes by the toolkit's default: the event loop ends instead.
  e->ignore();
  // A running exam attempt refuses, after telling the user why.
  if (ExamActive()) return;
  hide();
  QCoreApplication::processEvents();
  Stop(true, true);
  CONFS->Update("prate", CONFS->prate);
  CONFS->Update("pgain", CONFS->pgain);
  QCoreApplication::quit();
}

bool Win::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::Timer:
      if (static_cast<QTimerEvent*>(e)->timerId() != tick) break;
      setAttribute(Qt::WA_Mapped);
      if (ctl->playing) main->Controls(false);
      Tick();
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
      Active(e->type() == QEvent::WindowActivate);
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

bool Win::focusNextPrevChild(bool next) {
  main->Controls(true);
  return QFrame::focusNextPrevChild(next);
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
      Area();
      return false;
    default:
      return false;
  }
}

void Win::Upload(int kind, const QByteArray& body, bool storeOnly) {
  if (kind >= 0)
    uploads->Post(kind, body);
  else
    uploads->Queue(Uploads::Record(kind, lid, cid, body), storeOnly);
}

void Win::Front() {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

void Win::Link(const QString& code) {
  Front();
  if (!course && !unsupported) side->Adding();
  side->add->Link(code);
}

void Win::CheckUpdate() {
  updates->Start();
}

void Win::Notice(int code) {
  if (code == 0) return;
  // Held quietly until the attempt ends: the user did nothing that calls for the exam's
  // message.
  if (exam && exam->running) {
    notice = code;
    return;
  }
  // As for an error: hiding a playing video would leave its sound going.
  Stop(false, false);
  main->HideAll();
  // The logo page lies above the overlay: a notice while no course is open would be under it.
  main->logo->hide();
  main->error->Show(code, 0, QString());
  if (code != 550) return;
  // Whatever comes later (a link's page, a course's opening, a playback's late report) finds
  // the notice there, above every view but the head bar with the window's buttons.
  main->error->Hold();
  main->error->stackUnder(main->head);
  unsupported = true;
  side->hide();
  main->sideOn = false;
  main->SideIcons();
}

bool Win::ExamActive() {
  if (!exam || !exam->running) return false;
  (new WDialog(this))->Button(tr("Close"), [] {})->Message(tr("Exam Active."), true);
  return true;
}

bool Win::Leave() {
  if (ExamActive()) return false;
  Stop(true, false);
  return true;
}

bool Win::CloseCourse() {
  if (!course || !Leave()) return false;
  course = false;
  QCoreApplication::processEvents();
  main->HideAll();
  main->logo->show();
  side->show();
  main->sideOn = true;
  main->SideIcons();
  return true;
}
