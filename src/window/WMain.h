#pragma once

#include <QIcon>
#include <QRect>
#include <QWidget>

class BButton;
class MError;
class MExam;
class MImage;
class MLoad;
class MText;
class MVideo;
class WFoot;
class WHead;
class WLogo;
struct AVFrame;

// The player view: the pane where videos, covers, texts, exams, errors and the loading ring
// take turns. No layout manager: the views are stacked and sized to the whole pane by hand,
// with the head and foot bars floating over the video.
class WMain : public QWidget {
  Q_OBJECT

public:
  WMain();

  // Builds the views; called once by the main window after the side panel exists.
  void Init();
  // Hides every content view before another is shown.
  void HideAll();
  // true shows the bars; false counts an idle tick, and the third in a row hides them.
  void Controls(bool show);
  // The keyboard focus is on a control of the head or foot bar.
  bool Keyboard() const;
  // The side-toggle icon for the side panel's visibility and place, on both side buttons.
  void SideIcons();
  // A picture for the video surface, which takes it over; the first one ends the loading state.
  void Paint(AVFrame* frame);
  // progress below 1 (or not a number) shows the ring at it, with the downloader's status when
  // text is not empty; 1 or more hides the overlay.
  void Loading(double progress, const QString& text, bool offline = false);

  // Where a video of size video sits in a pane of size pane: the largest rectangle of the
  // video's shape, centred.
  static QRect Letterbox(const QSize& pane, const QSize& video);

  // Lays the views out; also called with no event when a media starts.
  void resizeEvent(QResizeEvent* e) override;

  bool ready = false;
  bool narrow = false;
  bool sideOn = true;
  bool gpu = false;
  bool started = false;
  bool hwd = false;
  int vw = 1280;
  int vh = 720;
  int vnum = 0;
  int idle = 0;
  QString cover;
  // The video surface, at the bottom of the stack: made when a course opens (Win::Surface).
  MVideo* video = nullptr;
  MLoad* load = nullptr;
  MExam* exam = nullptr;
  MImage* image = nullptr;
  MText* text = nullptr;
  WHead* head = nullptr;
  WFoot* foot = nullptr;
  MError* error = nullptr;
  WLogo* logo = nullptr;
  BButton* side = nullptr;
  QIcon iSide{":/img/side.svg"};
  QIcon iSideOn{":/img/side_on.svg"};
  QIcon iSideOnV{":/img/side_on_v.svg"};
};
