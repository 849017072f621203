// The player as tst_kill runs it in a child process, to be killed mid-playback. It starts the
// way the player does (Main::Boot, then the window) with the data directory and the network of
// its parent (XDG_DATA_HOME, the proxy variables, and the stand-in's CA in the file KILL_CA),
// clicks the course KILL_LID, KILL_CID (hexadecimal) in its library, which synchronises it with
// the stand-in, and then the media ID in the course view, as a user would. Every reported
// second is written to standard output as a line.
//   kill_player ID [STOP]
// STOP: stops the playback at that second (its ranges go to the service) and clicks the media
// again, which resumes there.
#include "app/Main.h"
#include "library/WCourse.h"
#include "library/WMedia.h"
#include "library/WSegHead.h"
#include "library/WSegment.h"
#include "control/Controller.h"
#include "window/Win.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

namespace {

void Click(QWidget* w) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at.toPoint()),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &release);
}

}  // namespace

int main(int argc, char** argv) {
  Main::Prepare();
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 2) return 2;
  const QByteArray id = QByteArray::fromHex(args[1].toLatin1());
  int stopAt = args.size() > 2 ? args[2].toInt() : -1;

  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  ssl.addCaCertificates(QSslCertificate::fromPath(qEnvironmentVariable("KILL_CA")));
  QSslConfiguration::setDefaultConfiguration(ssl);
  QTranslator translator;
  if (int status = Main::Boot(app, translator); status >= 0) return 3;

  Win win;
  win.show();
  const QByteArray lid = QByteArray::fromHex(qgetenv("KILL_LID"));
  const QByteArray cid = QByteArray::fromHex(qgetenv("KILL_CID"));
  WCourse* course = nullptr;
  WMedia* media = nullptr;
  // Clicks the course row once the list shows it, then, once the synchronisation has built the
  // course view, the media's segment head and the media.
  QTimer find;
  QObject::connect(&find, &QTimer::timeout, &win, [&] {
    if (!course) {
      for (WCourse* c : win.findChildren<WCourse*>())
        if (c->lid == lid && c->cid == cid && c->isVisible()) course = c;
      if (course) Click(course);
      return;
    }
    for (WMedia* m : win.findChildren<WMedia*>())
      if (m->id == id) media = m;
    if (!media) return;
    // Its segment starts folded: open it first.
    if (!media->isVisible()) {
      WSegment* segment = nullptr;
      for (QObject* o = media->parent(); o && !segment; o = o->parent())
        segment = qobject_cast<WSegment*>(o);
      if (segment && !segment->expanded) Click(segment->head);
      if (!media->isVisible()) {
        media = nullptr;
        return;
      }
    }
    find.stop();
    Click(media);
  });
  QObject::connect(win.ctl, &Controller::Second, &win, [&](int s) {
    std::printf("%d\n", s);
    std::fflush(stdout);
    if (stopAt < 0 || s < stopAt || win.content != media) return;
    stopAt = -1;
    win.Stop(false, false);
    Click(media);
  });
  find.start(50);
  return app.exec();
}
