// Stands in for the player when a test restarts it or resets its database from the settings
// page. Started without arguments (as a restart or reset starts the new instance) it leaves a
// marker with its process id in the data directory and ends. Otherwise it opens the main window,
// which leaves the marker "closed" when it is asked to close, and runs one action, given as its
// argument:
//   restart  choose Farsi over English, answer Restart
//   reset    press Reset Database, answer Reset DB
//   dberror  a database error, answered with Reset APP, and the confirmation with Reset Now
// With a second argument "broken" it first takes away its own execute permission, so that no
// new instance can start; when it is then still running with the failure shown, it prints
// "kept", and ends with status 7 once the test writes a line to it.
#include "support/Dialogs.h"
#include "app/Configs.h"
#include "app/Database.h"
#include "app/Paths.h"
#include "app/Schema.h"
#include "library/WSide.h"
#include "settings/SSettings.h"
#include "window/Win.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QNetworkProxy>
#include <QSocketNotifier>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// Leaves the marker "closed" in the data directory when the main window is asked to close.
class CloseSpy : public QObject {
protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Close) {
      QFile marker(Paths::Data() + "/closed");
      marker.open(QIODevice::WriteOnly);
    }
    return QObject::eventFilter(o, e);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName("Orvane");
  const QStringList args = app.arguments();
  if (args.size() < 2) {
    QFile marker(Paths::Data() + "/started");
    if (!marker.open(QIODevice::WriteOnly)) return 2;
    marker.write(QByteArray::number(QCoreApplication::applicationPid()));
    return 0;
  }
  if (!Database::Open()) return 3;
  Schema::Update(Paths::Data());
  CONFS = new Configs;
  CONFS->Load();
  // As the first run's choice leaves it.
  CONFS->Lang("English");
  // No service here: every request fails at once.
  QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", 1));
  auto win = std::make_unique<Win>();
  CloseSpy spy;
  win->installEventFilter(&spy);
  // Changed while playing, stored only by the close.
  CONFS->prate = 8;
  CONFS->pgain = 30;
  const bool broken = args.value(2) == "broken";
  if (broken)
    QFile::setPermissions(QCoreApplication::applicationFilePath(),
                          QFile::ReadOwner | QFile::WriteOwner);

  QSocketNotifier input(0, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [] { QCoreApplication::exit(7); });
  input.setEnabled(false);

  QTimer::singleShot(0, [&] {
    SSettings* page = win->side->settings;
    bool asked;
    if (args[1] == "restart") {
      page->language->setCurrentIndex(page->language->findData("Farsi"));
      asked = Dialogs::Press(Dialogs::Open(), "Restart");
    } else if (args[1] == "reset") {
      page->reset->click();
      asked = Dialogs::Press(Dialogs::Open(), "Reset DB");
    } else {
      win->DbError(QSqlError("driver", "statement failed", QSqlError::StatementError));
      asked = Dialogs::Press(Dialogs::Open(), "Reset APP") &&
              Dialogs::Press(Dialogs::Open(), "Reset Now");
    }
    if (!asked) return QCoreApplication::exit(4);
    if (!broken) return;
    const QString shown = Dialogs::Message(Dialogs::Open());
    // The database is usable again after a failed reset.
    const bool stored = QSqlQuery("SELECT count(*) FROM configs").next();
    std::printf("%s\n", qPrintable(shown + (win->isVisible() && stored ? " kept" : " gone")));
    std::fflush(stdout);
    input.setEnabled(true);
  });
  const int status = app.exec();
  win.reset();
  return status;
}
