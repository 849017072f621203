#pragma once

#include <QByteArray>
#include <QDir>
#include <QFrame>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPoint>
#include <QPointer>
#include <QSqlError>

#include "library/Limits.h"
#include "window/Shell.h"


#include <functional>

class Controller;
class Mpris;
class PictureQueue;
class Previews;
class QGridLayout;
class QJsonArray;
class QKeyEvent;
class QScreen;
class QSizeGrip;
class Seen;
class Sleep;
class Sync;
struct SyncCourse;
class UpdateCheck;
class Uploads;
class WContent;
class WDialog;
class WExam;
class WMain;
class WMedia;
class WSide;

// The program's single top-level window, without a system title bar: the player view's head
// bar carries the window buttons, a drag on the player moves it and a size grip resizes it.
// It holds the player view and the side panel, side by side when wide and stacked when
// narrow, and owns what lives as long as the window: the network access, the open course and
// the playback.
class Win : public QFrame, public Shell {
  Q_OBJECT

public:
  Win();
  // Ends the decoder thread if the shutdown sequence has not.
  ~Win() override;

  // Opens the database error dialog for a failed statement; false when err holds no error.
  // One dialog at a time, also a reset's confirmation (naming the copy it keeps). A lock held too
  // long, or a library a newer program wrote, is said as such, without the offer to reset.
  bool DbError(const QSqlError& err);

  // Shows the side panel when it is hidden, hides it when it is shown.
  void SideTog();
  // Shows the side panel unless this version is no longer supported.
  void SideShow();
  void PlayTog();
  // Seeks delta seconds from the playing second; mode 1 seeks backward, 16 forward.
  void Step(int delta, int mode);
  void Jump(int second);
  void Gain(int value);
  void Rate(int value);
  // The common end of every pause and resume.
  void SetPlaying(bool on);
  // The speed shown and its notice: follows the controller.
  void Rated(int value);
  void OnTop();
  void Minimize();

  // Course synchronisation (the object in src/service/Sync.h; the view in WinCourse.cpp).
  // Opens a course of the list: refreshes its description from the service (the flag is not
  // used).
  void Course(const QByteArray& lid, const QByteArray& cid, bool flag);
  // Ends an opening; a code other than 0 shows that error and leaves no course open.
  void CourseLoad(int code, int sub, const QString& text);
  // Makes sure the named image is in the course's image folder, then runs then (Sync::Image).
  void Image(const QString& name, const std::function<void()>& then);
  // Image for every item of an item list that names one, children first.
  void Images(const QJsonArray& items);
  // 8-byte big-endian form of a number, as the service reads it (Sync::Num2Buf).
  static QByteArray Num2Buf(long long value);
  // The download base path of a course (Sync::BasePath).
  static QString BasePath(const QByteArray& lid, const QByteArray& key, const QByteArray& cid);

  // Playback control (WinPlayback.cpp).
  // Shows or plays a content.
  void Start(WContent* content);
  // Ends what is shown; keepView false shows the course's cover afterwards, quitting waits for
  // the decoder thread to end.
  void Stop(bool keepView, bool quitting);
  // Deletes the media's cache files, stopping it first when it plays.
  void Remove(WMedia* media);
  // The controller's reports, of the current playback only.
  void Started(int width, int height);
  void Downloading(int seconds);
  void Error(int code, int sub, const QString& text);
  // Window activation with "ppause" on: resumes (true) or pauses (false) the playback.
  void Active(bool on);
  // Makes the player view's video surface agree with the video settings: a new one of the kind
  // "vgpu" asks for when it is missing or any of "vgpu", "vhwd", "vquality" changed.
  void Surface();
  // The upload queue (src/service/Uploads.h). kind < 0: a new event of the open course, -1
  // watched ranges, -2 an exam result; stored, and posted unless storeOnly. kind >= 0: posts
  // the stored row of that id, whose record is body.
  void Upload(int kind, const QByteArray& body, bool storeOnly);
  // A course link's code from the command line or a later start: the window comes to the front
  // and the add page shows the code, to be added when the learner presses Add Course
  // (src/library/SAdd.h); an open course stays on screen, and the add page comes when it closes.
  void Link(const QString& code);
  // Brings the window to the front: a later start without a link.
  void Front();
  // Asks the service once for its versions (src/service/UpdateCheck.h).
  void CheckUpdate();
  // The notice of an update check's answer: code 1 a newer version, 550 this one no longer
  // supported (which hides the side panel for good); 0 nothing.
  void Notice(int code);
  // The housekeeping tick's share of the playback (Controller::Tick).
  void Tick();
  // Whether an exam attempt is running (and, when it is, tells the user so).
  bool ExamActive();
  // Shell: what the side panel's pages ask of the window.
  bool Leave() override;
  bool CloseCourse() override;

  // A size in device pixels on screen; 1 to 1 without a screen (none while screens change).
  static QSize Pixels(const QSize& size, const QScreen* screen);
  // The same at a ratio, rounded to the nearest pixel.
  static QSize Pixels(const QSize& size, qreal ratio);

  // The largest course image taken (Limits::kImage).
  static constexpr qint64 ImageLimit = Limits::kImage;

  bool ontop = false;
  bool drag = false;
  bool course = false;
  // 1 narrow, 0 wide; -1 until the first evaluation.
  int narrow = -1;
  QSqlError dberr;
  QPointer<WDialog> dbDialog;
  QPoint anchor;
  QDir folder;
  QNetworkAccessManager nam;
  // The course pictures on their way, a few at a time (src/service/PictureQueue.h).
  PictureQueue* pictures = nullptr;
  // Opens courses (src/service/Sync.h).
  Sync* sync = nullptr;
  Uploads* uploads = nullptr;
  // The watched ranges kept per media, which the course view and list show.
  Seen* seen = nullptr;
  UpdateCheck* updates = nullptr;
  // An update notice held back while an exam attempt runs.
  int notice = 0;
  // This version is no longer supported: the side panel stays hidden.
  bool unsupported = false;
  QByteArray lid;
  QByteArray cid;
  QJsonObject desc;
  // The open course's name and its download base path.
  QString name;
  QString base;
  // The playback (src/control/Controller.h).
  Controller* ctl = nullptr;
  // What is shown; the row of the media started and not stopped since; the exam that blocked
  // the last start, or the exam shown.
  WContent* content = nullptr;
  WMedia* media = nullptr;
  WExam* exam = nullptr;
  // The media whose playback failed last, for the error overlay's Retry and Redownload; gone
  // with its row when the course view is rebuilt.
  QPointer<WMedia> failed;
  QSizeGrip* grip = nullptr;
  QGridLayout* grid = nullptr;
  WMain* main = nullptr;
  WSide* side = nullptr;
  // The one-second housekeeping timer.
  int tick = 0;
  // The desktop's media controls (src/platform/Mpris.h).
  Mpris* mpris = nullptr;
  // Keeps the display awake while a video plays.
  Sleep* sleep = nullptr;
  // The seek bar's previews of the playing media (src/previews/Previews.h).
  Previews* previews = nullptr;

protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
  // Tab shows the bars first, so that their controls are in the chain it walks.
  bool focusNextPrevChild(bool next) override;

private:
  void Layout();
  // Tells the decoder the video area's size in device pixels.
  void Area();
  // The key table's dispatch (WinKeys.cpp): false when the key is not the window's, or is a
  // player key while the side panel has the focus.
  bool Key(QKeyEvent* e);
  // Runs an action of the key table (a Keys::Act).
  void Act(int act);
  void FullTog();
  void Close(QEvent* e);
  // An opening's view (WinCourse.cpp): waiting, the opened course, and its cover once it is
  // there.
  void Opening(const QByteArray& lid, const QByteArray& cid);
  void Opened(const SyncCourse& course);
  void Cover(const QString& name);
};
