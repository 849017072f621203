#pragma once

#include "downloads/Batch.h"
#include "downloads/NightWindow.h"
#include "downloads/Rate.h"
#include "library/WPane.h"

#include <QIcon>
#include <QList>
#include <QTimer>

#include <functional>

class BButton;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SDownloader;
class WDownload;

// The download list page: files queued for fetching in advance, fetched one at a time in list
// order by the worker, only inside the nightly window (or at once after Download Now, until the
// list is empty or paused), while the list is not paused and no media plays. A finished file
// leaves the list and is counted in what was fetched, shown until the learner clears it; a
// failed one is marked and skipped until the errors are reset. GUI thread.
class SDownloads : public WPane {
  Q_OBJECT

public:
  // Loads the rows of `downloads` in id order and starts the worker; the schedule stays off
  // until Set.
  SDownloads();
  ~SDownloads() override;

  // The window from hour `from` (-1: scheduled download off) to hour `till` (from + 1 to 24).
  void Set(int from, int till);
  // Pauses (true) or resumes the list. A matching mid waits until the worker has let go of
  // that file, because the caller is about to open it.
  void Pause(bool pause, const QByteArray& mid);
  // Starts the first row in line when everything allows it.
  void Next();
  void Delete(WDownload* row);
  // A file about to be removed from the disk: a transfer of it is stopped and waited for, its
  // last reports taken, and only then `remove` runs; its rows start again from nothing.
  void Release(const QByteArray& mid, const std::function<void()>& remove);
  // Download Now: fetches the list at once, outside the window, until it is empty or paused.
  void Now();
  // Forgets what was fetched and hides its line.
  void ClearFetched();
  void Reset();
  // Looks at the window again and sets the timer for the next change.
  void Schedule();
  // The worker's report about row `id` (posted from its thread).
  void Update(int id, double progress, int code, int sub);

  // Lists a file and appends its row; false when it is listed already. Next() is the caller's.
  bool Add(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid, bool low,
           qint64 size, const QString& name);
  // Lists files in their order, each as if added alone, then runs Next(); the number listed.
  int Add(const QByteArray& lid, const QByteArray& cid, const QVector<Batch::File>& files);
  // Lists every file of a course that is not complete, from its stored item list; false when
  // the course has never been synchronised (its files are not known yet).
  bool AddCourse(const QByteArray& lid, const QByteArray& cid);
  // A course view was built for lid, cid: a course that waited for that synchronisation is
  // listed now, or the user is told why it cannot be.
  void Synced(const QByteArray& lid, const QByteArray& cid);
  WDownload* Row(int id) const;

  int from = -1;
  int till = 0;
  bool inWindow = false;
  bool paused = false;
  // Download Now is in force.
  bool now = false;
  // Files fetched, and their bytes, since the learner last cleared the line.
  int fetched = 0;
  qint64 fetchedBytes = 0;
  QTimer timer;
  QIcon playIcon{":/img/play.svg"};
  QIcon pauseIcon{":/img/pause.svg"};
  QIcon playOnIcon{":/img/play_on.svg"};
  QIcon pauseOnIcon{":/img/pause_on.svg"};
  BButton* resetButton;
  BButton* pauseButton;
  BButton* helpButton;
  QLabel* emptyNotice;
  QLabel* offNotice;
  // When the window is closed: when it opens next, or that only Download Now fetches.
  QLabel* opensNotice;
  // What the rows in line still lack, in total.
  QLabel* leftNotice;
  // What was fetched, with its Clear button.
  QLabel* fetchedNotice;
  QPushButton* clearButton;
  // Outside the window: fetch the list at once.
  QPushButton* nowButton;
  QVBoxLayout* list;
  QList<WDownload*> rows;
  SDownloader* worker;
  WDownload* current = nullptr;
  NightWindow night;
  Rate rate;
  // The course whose listing waits for its first synchronisation.
  QByteArray waitLid, waitCid;

private:
  // The worker may run: inside the window, or after Download Now.
  bool Open() const { return inWindow || now; }
  // The Download Now button and the fetched line as the list stands.
  void Facts();
  void Append(WDownload* row);
  void Left();
  void Opens(const NightWindow::State& state);
  qint64 Msecs() const;
};
