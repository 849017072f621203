// The player's main window over the library of Fixture (2,000 courses, one of 1,500 contents),
// in a process of its own, built as the player's start-up builds it (Main::Run's steps: the
// thread priority, the application, the single-player socket, Main::Boot with the frame, the
// database, the schema, the settings and the language, then Win). Measured in this order, in
// milliseconds from the process start (Since.h), each end taken as Watch takes it (the end of
// the paint pass that first shows the result, which an input event posted at that paint
// waits for):
//   start   to the first paint of a course list row, and to the handling of that input event;
//   idle    VmRSS after 5 s idle with the list shown;
//   list    a search of the course list ("calligraphy"), from the end of the search field's
//           delay (its timer's event) to the found rows painted; then, without a goal, closing
//           that search (its close button) until every row is painted again;
//   open    a click on the large course's row (the release reaching the row) to the course view
//           painted. The synchronisation request the opening sends goes to the proxy address
//           127.0.0.1:1, a closed port, and fails at once, so the view is built from the stored
//           description; the time from the request's creation to its failure is taken out of
//           the figure (and printed);
//   course  a search in the large course's view ("tessellation"), as for the list;
//   opened  VmRSS 3 s later, the large course still open.
// Fails when a step does not come within its time, a list holds the wrong number of rows, a
// search finds nothing or everything, or the synchronisation request got an answer (the
// service must play no part in the figures).
//   library_bench make COURSES_DIR   writes the library (XDG_DATA_HOME says where)
//   library_bench window             one measured run, BENCH_T0 set by the launcher; prints
//     window PAINTED ANSWERED MAIN BOOT BUILT LOOP GAP   (milestones: main() entered, Boot
//                   done, Win made, event loop running; GAP: Since::Gap)
//     idle_rss KIB BOOT_KIB   (BOOT_KIB: before Win was made)
//     search list MS SHOWN ROWS
//     close_search MS SHOWN
//     open MS CLICK_TO_PAINT REQUEST SEGMENTS ERROR   (ERROR: the request's failure)
//     search course MS SHOWN SEGMENTS
//     open_rss KIB
#include "Fixture.h"
#include "Memory.h"
#include "Since.h"
#include "Watch.h"

#include "app/Configs.h"
#include "app/Instance.h"
#include "app/Main.h"
#include "app/Paths.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/WCourse.h"
#include "library/WSegment.h"
#include "library/WSide.h"
#include "window/BButton.h"
#include "window/Win.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

void Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs the event loop until done holds or ms pass; returns done().
bool Until(const std::function<bool()>& done, int ms) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  poll.start(2);
  if (!done()) loop.exec();
  return done();
}

// When the next request of the window's network access was made (the manager's new child, its
// reply) and when it ended, and how.
class Request : public QObject {
public:
  explicit Request(QNetworkAccessManager* nam) {
    nam->installEventFilter(this);
    connect(nam, &QNetworkAccessManager::finished, this, [this](QNetworkReply* reply) {
      if (made < 0 || ended >= 0) return;
      ended = Since::Ms();
      // No answer from anywhere: an error, and no HTTP status.
      answered = reply->error() == QNetworkReply::NoError ||
                 reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
      why = reply->errorString();
    });
  }
  double made = -1;
  double ended = -1;
  bool answered = false;
  QString why;

protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (made < 0 && e->type() == QEvent::ChildAdded) made = Since::Ms();
    return false;
  }
};

bool Fail(const char* why) {
  std::fprintf(stderr, "library_bench: %s\n", why);
  return false;
}

// Types text into a page's search field, as keys, and measures the search it starts.
bool Search(Watch& watch, WSPane* pane, const QString& text, double* ms) {
  pane->find->click();
  QCoreApplication::processEvents();
  watch.Arm(pane->timer, QEvent::Timer,
            [pane](const QWidget* w) { return pane->content->isAncestorOf(w); });
  for (QChar c : text) {
    const int key = Qt::Key_A + (c.unicode() - 'a');
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(pane->edit, &press);
    QCoreApplication::sendEvent(pane->edit, &release);
  }
  if (pane->edit->text() != text) return Fail("the search field did not take the keys");
  if (!Until([&] { return watch.Done(); }, 10000)) return Fail("a search was never painted");
  *ms = watch.answered - watch.start;
  return true;
}

template <class Row>
QList<Row*> Rows(WPane* pane) {
  return pane->content->findChildren<Row*>(QString(), Qt::FindDirectChildrenOnly);
}

template <class Row>
int Shown(WPane* pane) {
  int n = 0;
  for (Row* r : Rows<Row>(pane)) n += !r->isHidden();
  return n;
}

// Milestones of the start, in Since::Ms(), and the memory before the window.
struct Start {
  double main = -1;
  double boot = -1;
  double built = -1;
  double loop = -1;
  long bootRss = -1;
};

bool Steps(Win* win, Watch& watch, const Start& start) {
  if (!Until([&] { return watch.Done(); }, 60000)) return Fail("the course list was never painted");
  std::printf("window %.1f %.1f %.1f %.1f %.1f %.1f %.1f\n", watch.painted, watch.answered,
              start.main, start.boot, start.built, start.loop, Since::Gap());
  Wait(5000);
  std::printf("idle_rss %ld %ld %ld %ld\n", Rss(), start.bootRss, Rss("RssAnon:"), Rss("RssFile:"));
  SCourses* list = win->side->courses;
  if (list->count != Fixture::kCourses) return Fail("the course list does not hold every course");

  double ms = 0;
  if (!Search(watch, list, "calligraphy", &ms)) return false;
  const int rows = list->Shown();
  std::printf("search list %.1f %d %d\n", ms, rows, Fixture::kCourses);
  if (rows == 0 || rows == Fixture::kCourses) return Fail("the list search found nothing or all");
  // Closing the search shows every row again: no goal, but a wait the user has.
  watch.Arm([list](const QWidget* w) { return list->content->isAncestorOf(w); });
  list->shut->click();
  if (!Until([&] { return watch.Done(); }, 120000)) return Fail("the closed search was never painted");
  std::printf("close_search %.1f %d\n", watch.answered - watch.start, list->Shown());
  if (list->Shown() != Fixture::kCourses) return Fail("the closed search left rows hidden");
  Wait(1000);

  auto* row = qobject_cast<WCourse*>(list->Row(0));
  if (!row || row->cid != Fixture::Cid(0)) return Fail("the large course does not head the list");
  Request request(&win->nam);
  watch.Arm(row, QEvent::MouseButtonRelease,
            [win](const QWidget* w) { return win->side->course->content->isAncestorOf(w); });
  const QPointF at(row->width() / 2.0, 10);
  const QPoint global = row->mapToGlobal(at.toPoint());
  QCoreApplication::postEvent(row, new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(row, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
  if (!Until([&] { return watch.Done(); }, 30000)) return Fail("the course view was never painted");
  if (request.made < 0 || request.ended < 0) return Fail("the opening sent no synchronisation");
  if (request.answered) return Fail("the synchronisation request was answered");
  const double total = watch.answered - watch.start;
  const double network = request.ended - request.made;
  const int segments = Rows<WSegment>(win->side->course).size();
  std::printf("open %.1f %.1f %.1f %d %s\n", total - network, total, network, segments,
              qPrintable(request.why));
  if (segments != Fixture::kSegments) return Fail("the course view does not show every segment");
  Wait(1000);

  if (!Search(watch, win->side->course, "tessellation", &ms)) return false;
  const int found = Shown<WSegment>(win->side->course);
  std::printf("search course %.1f %d %d\n", ms, found, segments);
  if (found == 0 || found == segments) return Fail("the course search found nothing or all");
  Wait(3000);
  std::printf("open_rss %ld\n", Rss());
  std::fflush(stdout);
  return true;
}

int Window(int argc, char** argv) {
  if (!Since::Start()) return !Fail("BENCH_T0 (the launcher's start stamp) is not set");
  Start start;
  start.main = Since::Ms();
  Main::Prepare();
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName("Orvane");
  Watch watch;
  watch.ArmAtStart([](const QWidget* w) {
    for (; w; w = w->parentWidget())
      if (qobject_cast<const WCourse*>(w)) return true;
    return false;
  });
  app.installEventFilter(&watch);
  Instance instance(Instance::Name(Paths::Data()));
  auto translator = std::make_unique<QTranslator>();
  if (Main::Boot(app, *translator) >= 0) return !Fail("the start-up stopped before the window");
  if (CONFS->plang.isEmpty()) return !Fail("no language stored: make the library first");
  instance.Listen();
  start.boot = Since::Ms();
  start.bootRss = Rss();
  auto win = std::make_unique<Win>();
  start.built = Since::Ms();
  // Every request after this fails at once (a closed port); those of the window's construction
  // were sent to the proxy of the environment, which the run script sets alike.
  QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", 1));
  bool ok = false;
  QTimer::singleShot(0, [&] {
    start.loop = Since::Ms();
    ok = Steps(win.get(), watch, start);
    std::fflush(stdout);
    win->close();
  });
  const int status = app.exec();
  win.reset();
  translator.reset();
  return ok ? status : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
  if (mode == "window") return Window(argc, argv);
  if (mode == "make" && argc > 2) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("Orvane");
    const QString why = Fixture::Make(QString::fromLocal8Bit(argv[2]));
    if (why.isEmpty()) return 0;
    std::fprintf(stderr, "library_bench: %s\n", qPrintable(why));
    return 1;
  }
  std::fprintf(stderr, "usage: library_bench make COURSES_DIR | window\n");
  return 1;
}
