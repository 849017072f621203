/*
 * Shows the download list and drives its one worker, a row at a time. Next picks the first row
 * without a failure and queues Start on the worker's thread; the reports come back queued to
 * Update, which moves the row's figures, notes a failure or deletes a finished row, and goes on to
 * Next when a transfer has ended. Whether anything may start hangs on `paused`, on Open() and on
 * the worker's `busy` flag. The night timer, the buttons and playback all act through Pause.
 */
#include "SDownloads.h"

#include "BuildConfig.h"
#include "app/Configs.h"
#include "app/Edition.h"
#include "app/WDialog.h"
#include "downloads/Downloads.h"
#include "downloads/SDownloader.h"
#include "downloads/WDownload.h"
#include "playback/MediaItem.h"
#include "window/BButton.h"
#include "window/WLoad.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A size inside a sentence, kept left to right: in a right-to-left sentence "85.8 MB" would
// otherwise read "MB 85.8".
QString Figure(qint64 bytes) {
  // U+2066 opens a left-to-right isolate and U+2069 closes it, so the direction of the sentence
  // around it is untouched.
  return QChar(0x2066) + Rate::Size(bytes) + QChar(0x2069);
}

QLabel* Notice(const QString& text) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::RichText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  label->setContentsMargins(15, 15, 15, 15);
  label->setStyleSheet("background: #402; border-top: 1px solid #102;");
  return label;
}

// The cache file's name needs only the identifier and the variant, so a bare item will do.
QString File(const QByteArray& mid, bool low) {
  MediaItem item;
  item.id = mid;
  return MediaItem::File(item.Name(low));
}

}  // namespace

// Builds the panel and its rows from the stored list. No transfer starts here; that takes a later
// call such as Set or Now.
SDownloads::SDownloads() {
  title->setText(tr("Download List"));
  resetButton = new BButton("refresh", tr("Reset Errors"), 18, 30);
  pauseButton = new BButton("pause", tr("Pause/Download"), 18, 30);
  helpButton = new BButton("help", tr("Downloads Help"), 18, 30);
  resetButton->hide();
  for (BButton* b : {resetButton, pauseButton, helpButton}) rowLayout->addWidget(b);
  connect(resetButton, &QPushButton::clicked, this, &SDownloads::Reset);
  connect(pauseButton, &QPushButton::clicked, this, [this] {
    // Pausing ends Download Now; the window, when there is one, still decides later.
    if (now && !paused) {
      now = false;
      Pause(true, {});
      Facts();
      return;
    }
    Pause(!paused, {});
  });
  connect(helpButton, &QPushButton::clicked, this, [] {
    QDesktopServices::openUrl(QUrl("https://" + domain + "/player/help/downloads"));
  });

  auto* body = new QVBoxLayout(content);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  contentLayout = body;
  offNotice = Notice(tr("Downloads Off."));
  emptyNotice = Notice(tr("Downloads Empty."));
  body->addWidget(offNotice);
  body->addWidget(emptyNotice);
  auto* facts = new QWidget;
  auto* factsLayout = new QVBoxLayout(facts);
  factsLayout->setContentsMargins(15, 10, 15, 0);
  factsLayout->setSpacing(2);
  opensNotice = new QLabel;
  opensNotice->setObjectName("desc");
  // A sentence long enough to widen the panel unless it wraps.
  opensNotice->setWordWrap(true);
  opensNotice->hide();
  leftNotice = new QLabel;
  leftNotice->setObjectName("desc");
  leftNotice->hide();
  fetchedNotice = new QLabel;
  fetchedNotice->setObjectName("desc");
  fetchedNotice->setWordWrap(true);
  clearButton = new QPushButton(tr("Clear"));
  nowButton = new QPushButton(tr("Download Now"));
  for (QPushButton* b : {clearButton, nowButton}) b->setCursor(Qt::PointingHandCursor);
  auto* fetchedLine = new QHBoxLayout;
  fetchedLine->setContentsMargins(0, 0, 0, 0);
  fetchedLine->addWidget(fetchedNotice, 1);
  fetchedLine->addWidget(clearButton);
  auto* nowLine = new QHBoxLayout;
  nowLine->setContentsMargins(0, 0, 0, 0);
  nowLine->addWidget(nowButton);
  nowLine->addStretch();
  factsLayout->addWidget(opensNotice);
  factsLayout->addWidget(leftNotice);
  factsLayout->addLayout(fetchedLine);
  factsLayout->addLayout(nowLine);
  connect(clearButton, &QPushButton::clicked, this, &SDownloads::ClearFetched);
  connect(nowButton, &QPushButton::clicked, this, &SDownloads::Now);
  body->addWidget(facts);
  auto* frame = new QVBoxLayout;
  frame->setContentsMargins(15, 15, 15, 15);
  frame->setSpacing(0);
  auto* holder = new QWidget;
  list = new QVBoxLayout(holder);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(15);
  frame->addWidget(holder);
  frame->addStretch();
  body->addLayout(frame);

  for (const Downloads::Listed& d : Downloads::List())
    Append(new WDownload(d.id, d.lid, d.cid, d.mid, d.low, d.size, d.name));
  emptyNotice->setVisible(rows.isEmpty());
  Left();
  Facts();

  worker = new SDownloader;
  // Emitted on the worker's thread, so it is queued to run Update on the GUI thread. Release also
  // counts on this when it delivers waiting reports by hand.
  connect(worker, &SDownloader::Report, this, &SDownloads::Update, Qt::QueuedConnection);
  timer.setSingleShot(true);
  // Whole-second accuracy will do: Schedule reads the clock anew at each timeout, so a wake-up
  // before the change only arms another wait.
  timer.setTimerType(Qt::VeryCoarseTimer);
  connect(&timer, &QTimer::timeout, this, &SDownloads::Schedule);
}

SDownloads::~SDownloads() {
  // It has no parent to delete it; its destructor stops the transfer and waits for the thread.
  delete worker;
}

qint64 SDownloads::Msecs() const {
  // Read through the window's clock, so a test that sets that clock steers the speed figures as
  // well.
  return night.clock().toMSecsSinceEpoch();
}

// Takes what the cache file already holds as the row's progress, capped at the listed size so that
// an overlong file does not read as more than the whole.
void SDownloads::Append(WDownload* row) {
  const QString folder = Downloads::Folder(row->lid, row->cid, nullptr);
  if (QDir::isAbsolutePath(folder))
    row->have = qMin(row->size, QFileInfo(QDir(folder).absoluteFilePath(File(row->mid, row->low))).size());
  // A listed size of 0 has no percentage and must not be divided by.
  if (row->size > 0 && row->have > 0) row->Percent(double(row->have) / double(row->size));
  rows.append(row);
  list->addWidget(row);
  connect(row, &WDownload::Delete, this, [this, row] { Delete(row); });
}

// Lists and shows the file but starts nothing itself; the overload for many files calls Next once
// after the last.
bool SDownloads::Add(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid,
                     bool low, qint64 size, const QString& name) {
  // A file already listed fails the unique index and adds nothing.
  const int id = Downloads::Add(lid, cid, mid, low, size, name);
  if (id < 0) return false;
  Append(new WDownload(id, lid, cid, mid, low, size, name));
  emptyNotice->hide();
  Left();
  Facts();
  return true;
}

int SDownloads::Add(const QByteArray& lid, const QByteArray& cid,
                    const QVector<Batch::File>& files) {
  int added = 0;
  // A true adds 1, so the sum counts the files newly listed and leaves out duplicates.
  for (const Batch::File& f : files) added += Add(lid, cid, f.mid, f.low, f.size, f.name);
  Next();
  return added;
}

// False means the course or its item list could not be read; a course with nothing left to add
// still gives true.
bool SDownloads::AddCourse(const QByteArray& lid, const QByteArray& cid) {
  QString path;
  QByteArray stored;
  if (!Downloads::Course(lid, cid, &path, &stored)) return false;
  const QJsonDocument data = QJsonDocument::fromJson(stored);
  if (!data.isArray()) return false;
  Add(lid, cid, Batch::Course(data.array(), CONFS->vlow, QDir(path)));
  return true;
}

// The first sync reported ends the wait, whichever course it was for, but only the awaited course
// is added. The message appears when even the synced course cannot be read.
void SDownloads::Synced(const QByteArray& lid, const QByteArray& cid) {
  if (waitLid.isEmpty()) return;
  const bool mine = lid == waitLid && cid == waitCid;
  waitLid.clear();
  waitCid.clear();
  if (mine && !AddCourse(lid, cid))
    (new WDialog(this))->Message(tr("Course Unsynced."), true);
}

// Null when the row has been deleted, which a report still on its way can run into.
WDownload* SDownloads::Row(int id) const {
  for (WDownload* r : rows)
    if (r->id == id) return r;
  return nullptr;
}

void SDownloads::Set(int f, int t) {
  // A stored hour out of range turns the schedule off rather than arming a timer on a time
  // that does not exist.
  if (f < 0 || f > 23) f = -1;
  // Keeps the window at least an hour long and ending by midnight: 22 to 3 becomes 22 to 23.
  t = qBound(f + 1, t, 24);
  offNotice->setVisible(f == -1);
  from = f;
  till = t;
  night.from = f;
  night.till = t;
  inWindow = false;
  timer.stop();
  if (f != -1) {
    Schedule();
  } else {
    Opens({});
    // Download Now does not depend on the schedule, so its transfer goes on; any other is told to
    // stop without holding up the GUI thread.
    if (!now) worker->Stop(false);
  }
  Facts();
}

// Runs from Set and at each timeout. It arms the timer for the next change, then passes the
// unchanged `paused` to Pause, which starts or stops the worker to suit the new state.
void SDownloads::Schedule() {
  if (from == -1) return;
  const NightWindow::State s = night.Check();
  inWindow = s.inside;
  // The wait is about a day at most, some 86.4 million ms, which fits an int.
  timer.start(int(s.delay));
  Opens(s);
  Pause(paused, {});
}

void SDownloads::Opens(const NightWindow::State& s) {
  opensNotice->setVisible(!s.inside);
  // Without a window `s.opens` holds no valid time, so `from` is tested before it is formatted.
  opensNotice->setText(from == -1 ? tr("Downloads Only Now.")
                                  : tr("Downloads Start %1.").arg(s.opens.toString("HH:mm")));
}

void SDownloads::Facts() {
  // Without a window, pausing means something only while Download Now is in force.
  pauseButton->setVisible(from != -1 || now);
  nowButton->setVisible(!Open() && !rows.isEmpty());
  fetchedNotice->setText(fetched == 1 ? tr("Downloads Fetched One %1.").arg(Figure(fetchedBytes))
                                      : tr("Downloads Fetched %1 %2.")
                                            .arg(fetched)
                                            .arg(Figure(fetchedBytes)));
  fetchedNotice->setVisible(fetched > 0);
  clearButton->setVisible(fetched > 0);
  // Once files were fetched, their total stands in for the empty notice even when no row is left.
  emptyNotice->setVisible(rows.isEmpty() && fetched == 0);
}

void SDownloads::Now() {
  now = true;
  paused = false;
  Facts();
  Pause(false, {});
}

void SDownloads::ClearFetched() {
  fetched = 0;
  fetchedBytes = 0;
  Facts();
}

void SDownloads::Release(const QByteArray& mid, const std::function<void()>& remove) {
  // Decided once, up front: the reports delivered below may delete the row and clear `current`.
  const bool mine = current && current->mid == mid && worker->busy;
  if (mine) {
    // Its reports are taken before the file goes: a transfer that completed meanwhile leaves
    // as fetched; any other keeps its row, which nothing may start again until `remove` ran.
    const bool was = paused;
    paused = true;
    // The worker closes the file before it clears `busy`, so the file is no longer open in it when
    // this returns.
    worker->Stop(true);
    // Queued signals arrive as MetaCall events. Update handles them here, and a Next it calls
    // returns at once because `paused` is set.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    paused = was;
  }
  remove();
  for (WDownload* row : rows) {
    if (row->mid != mid) continue;
    row->have = 0;
    row->Percent(0);
  }
  Left();
  if (mine) Next();
}

// Applies the user's pause and the window together. The stop waits only when `mid` names the file
// being fetched, so that playback finds it released; with an empty `mid` the GUI thread does not
// wait.
void SDownloads::Pause(bool pause, const QByteArray& mid) {
  paused = pause;
  if (paused || !Open())
    worker->Stop(current && !mid.isEmpty() && current->mid == mid);
  else
    Next();
  if (Open())
    pauseButton->setIcon(paused ? playOnIcon : pauseOnIcon);
  else
    pauseButton->setIcon(paused ? playIcon : pauseIcon);
}

void SDownloads::Next() {
  // After a quick pause and resume the worker may still be stopping. This then returns, and the
  // final report of the stopped transfer calls Next again.
  if (paused || !Open() || worker->busy || rows.isEmpty()) return;
  for (WDownload* row : rows) {
    // A code above 0 is a failure and the row is passed over; the -1 of a stop does not hold it
    // back.
    if (row->code > 0) continue;
    QByteArray key;
    const QString folder = Downloads::Folder(row->lid, row->cid, &key);
    // Without a course, or with a folder that is not absolute, the file would land in the
    // working directory.
    if (!QDir::isAbsolutePath(folder)) {
      row->Fail(SDownloader::Nowhere, 0);
      resetButton->show();
      Left();
      continue;
    }
    current = row;
    const QString name = File(row->mid, row->low);
    const QString path = QDir(folder).absoluteFilePath(name);
    // The markers %1 and %2 stay in the text for the worker, which fills in the scheme suffix and
    // the host for each request. The rest is therefore appended rather than put in with arg(),
    // which would use them up.
    const QString address = QStringLiteral("http%1://dl%2." ORVANE_CONTENT_DOMAIN "/") +
                            row->lid.toHex() + "/" +
                            QCryptographicHash::hash(key, QCryptographicHash::Md5).toHex() + "/" +
                            row->cid.toHex() + "/" + name;
    // Both are set before Start is queued: `busy` keeps another Next from starting a second row
    // meanwhile, and the worker's Download ends at once unless `running` is set.
    worker->busy = true;
    worker->running = true;
    // Copied, since the row may be deleted before the worker's thread gets to the call.
    const int id = row->id;
    const qint64 size = row->size;
    SDownloader* w = worker;
    QMetaObject::invokeMethod(
        w, [w, id, address, path, size] { w->Start(id, address, path, size); },
        Qt::QueuedConnection);
    // The bytes already present form the first sample, so a resumed file's old part is not counted
    // as speed.
    rate.Begin(Msecs(), row->have);
    row->Pause(false);
    return;
  }
}

// Sorts the worker's reports: Refused and Unreached come from a transfer that goes on, progress
// below 1 with code 0 is plain progress, any other code there ends the transfer, and progress 1
// completes the row.
void SDownloads::Update(int id, double progress, int code, int sub) {
  WDownload* row = Row(id);
  // Delete does not call Next while the worker is busy, so the end of a deleted row's transfer has
  // to do it here.
  if (!row) {
    Next();
    return;
  }
  // An answer that was not the file: the transfer goes on after a wait, the row shows why.
  if (code == SDownloader::Refused) {
    row->Refused(true);
    return;
  }
  // No host answered: the transfer goes on after a wait, the row says it waits for the network.
  if (code == SDownloader::Unreached) {
    if (row == current) row->Unreached(sub != 0);
    return;
  }
  // The end of an earlier transfer of a row that has been taken up again since: busy was
  // cleared before that report was posted, so only a newer start can have set it.
  if (code != 0 && progress < 1 && row == current && worker->busy) return;
  if (progress < 1) {
    row->Percent(progress);
    // The report carries only a fraction, so the bytes are worked back from the listed size: 0.25
    // of 80 MB is 20 MB.
    row->have = qint64(progress * double(row->size));
    // Progress left over from a transfer that has ended still moves the percentage, but it is no
    // sample for the speed.
    if (code == 0 && row == current && worker->busy) {
      row->Refused(false);
      if (row->ring) row->ring->Show(0);
      rate.Add(Msecs(), row->have);
      const qint64 speed = rate.Speed();
      const qint64 left = rate.Left(row->size);
      row->Detail(speed > 0 ? tr("Download Rate %1 %2.")
                                  .arg(Rate::Size(speed))
                                  .arg(left >= 0 ? Rate::Time(left) : QString())
                            : QString());
    }
    if (code != 0) row->Fail(code, sub);
    Left();
  }
  if (progress >= 1) {
    // Counted before Delete, whose call to Facts shows the new totals.
    ++fetched;
    fetchedBytes += row->size;
    Delete(row);
  }
  else if (code != 0)
    Next();
  // Only failures are above 0; a stop leaves nothing to reset. `row` is not used here, as it may
  // just have been deleted.
  if (code > 0) resetButton->show();
}

// Takes the row out of the table, the panel and `rows`. The object goes by deleteLater because the
// call can come from the row's own signal, which must return first.
void SDownloads::Delete(WDownload* row) {
  Downloads::Delete(row->id);
  row->hide();
  rows.removeOne(row);
  list->removeWidget(row);
  row->deleteLater();
  // An empty list ends Download Now: what is added later waits for the window again.
  if (rows.isEmpty()) now = false;
  Left();
  Facts();
  if (row == current) {
    // Cleared so that no later test reads a row that is gone.
    current = nullptr;
    if (worker->busy) {
      // Not waited for: the final report finds no row and moves on to the next one.
      worker->Stop(false);
      return;
    }
  }
  Next();
}

void SDownloads::Reset() {
  for (WDownload* row : rows) row->Clear();
  resetButton->hide();
  Left();
  // A transfer under way is left alone, as Next returns while the worker is busy.
  Next();
}

void SDownloads::Left() {
  qint64 left = 0;
  // Failed rows are left out, since Next passes them over: 60 MB missing from one row and 50 MB
  // from a failed one give 60 MB. The lower bound of 0 keeps one row from reducing the rest of
  // another.
  for (WDownload* row : rows)
    if (row->code <= 0) left += qMax<qint64>(0, row->size - row->have);
  leftNotice->setVisible(left > 0);
  leftNotice->setText(tr("Downloads Left %1.").arg(Figure(left)));
}
