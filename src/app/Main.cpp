/*
 * Takes the player from process start to its event loop and back out. Run() first offers its
 * course link to a player already running; only when none takes it does Boot() open the library,
 * settle the language and install the translator, after which Listen() claims the socket and
 * Window() builds the main window. Boot() and Listen() return -1 to go on, while a value of 0 or
 * more is the exit status and ends Run() at once. CONFS must be set before Translate(), which
 * reads and writes through it.
 */
#include "Main.h"

#include "app/Configs.h"
#include "app/CourseLink.h"
#include "app/Database.h"
#include "app/Edition.h"
#include "app/Instance.h"
#include "app/Languages.h"
#include "app/Paths.h"
#include "app/Schema.h"
#include "app/Style.h"
#include "app/WDialog.h"
#include "window/Win.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QSqlDatabase>
#include <QThread>
#include <QTranslator>

#include <memory>

namespace Main {

void Prepare() {
  QThread::currentThread()->setPriority(QThread::TimeCriticalPriority);
  // Qt takes up the scaling attribute and the rounding policy when the application object is
  // built, so Run() calls this before that. Round gives whole factors: 1.25 becomes 1 and 1.5
  // becomes 2.
  QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
}

void Frame(QApplication& app) {
  struct Font {
    const char* path;
    // Whether the file's families stand in for `kvfont`; otherwise the font is only registered
    // under its own name.
    bool face;
  };
  for (Font font :
       {Font{":/font/fn.ttf", true}, {":/font/fb.ttf", true}, {":/font/ft.ttf", false}}) {
    int id = QFontDatabase::addApplicationFont(font.path);
    // The interface font is known to the style sheet and the code as `kvfont`, whatever family
    // name the embedded file carries.
    if (id >= 0 && font.face)
      for (const QString& family : QFontDatabase::applicationFontFamilies(id))
        QFont::insertSubstitution("kvfont", family);
  }
  QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
  QCoreApplication::setApplicationName("Orvane");
  QCoreApplication::setApplicationVersion(ORVANE_VERSION);
  // The desktop entry's name: launchers and Wayland compositors match the window to it.
  QGuiApplication::setDesktopFileName("orvane");
  QApplication::setWindowIcon(QIcon(":/skin/icon"));
  QPalette pal = QApplication::palette();
  pal.setBrush(QPalette::Disabled, QPalette::Light, QBrush(Qt::transparent, Qt::SolidPattern));
  QApplication::setPalette(pal);
  // Has to follow the general palette: setting one without a class name overrides the palettes set
  // for single classes.
  QApplication::setPalette(Style::Field(pal), "QLineEdit");
  app.setStyleSheet(Style::Sheet());
}

int DbFailure() {
  WDialog d(nullptr);
  d.Button(QObject::tr("Close APP"), nullptr)->Message(QObject::tr("DbErr."), false);
  d.exec();
  // The player could not start: never report that as success to whoever launched it.
  return 1;
}

int Newer(QTranslator& translator) {
  // Read only: the settings give the message its language, and nothing is written.
  Configs confs;
  confs.Load();
  if (!confs.plang.isEmpty()) {
    // Translate() works through CONFS, so it points at this local record for the call and is null
    // again before the record goes out of scope.
    CONFS = &confs;
    Translate(translator);
    CONFS = nullptr;
  }
  WDialog d(nullptr);
  d.Button(QObject::tr("Close APP"), nullptr)
      ->Message(QObject::tr("DB Newer.").arg(Paths::Database().toHtmlEscaped()), false);
  d.exec();
  QSqlDatabase::database(QSqlDatabase::defaultConnection, false).close();
  return 1;
}

QString AskLanguage(const QString& list, const QString& preferred) {
  QStringList langs = list.split('&');
  if (langs.size() == 1) return langs.first();

  WDialog d(nullptr);
  d.head->setText(QCoreApplication::applicationName() + " Language");
  d.head->show();
  auto* view = new QListWidget(&d);
  d.Body(view);
  for (const QString& lang : langs) {
    auto* item = new QListWidgetItem(Languages::Endonym(lang), view);
    // The row shows the endonym, but the list's own name is what gets compared, returned and
    // stored: picking "فارسی" returns "Farsi".
    item->setData(Qt::UserRole, lang);
  }
  QString want =
      preferred.isEmpty() ? QLocale::languageToString(QLocale::system().language()) : preferred;
  for (int i = 0; i < view->count(); ++i)
    if (view->item(i)->data(Qt::UserRole).toString() == want) view->setCurrentRow(i);
  // Rows count from 0, so without a match "English&Farsi" starts on Farsi.
  if (!view->currentItem()) view->setCurrentRow(1);
  d.Button("Select", [&d] { d.setResult(QDialog::Accepted); });
  // The result of exec() is not looked at: however the dialog ends, the current row is the answer.
  d.exec();
  return view->currentItem() ? view->currentItem()->data(Qt::UserRole).toString() : langs.value(1);
}

void Translate(QTranslator& translator) {
  // The slash and the first two letters make the path: "Farsi" gives "/fa", "English" gives "/en".
  domain = QStringLiteral(ORVANE_SITE_HOST) + ("/" + CONFS->plang).left(3).toLower();
  if (translator.load(":/qm/" + CONFS->plang + ".qm"))
    QCoreApplication::installTranslator(&translator);
  // The catalogue itself states the layout direction, so this is read after the translator is
  // installed. Any text but "ltr" means right to left.
  CONFS->ltr = QObject::tr("direction") == QLatin1String("ltr");
}

int Boot(QApplication& app, QTranslator& translator) {
  Frame(app);
  if (!Database::Open()) return DbFailure();
  // Checked before Schema::Update(), so that a library from a newer program is left as it is.
  if (Schema::Version() > Schema::kVersion) return Newer(translator);
  Schema::Update(Paths::Data());
  // Its query member binds to the default connection on construction, so this comes after
  // Database::Open().
  auto* confs = new Configs;
  confs->Load();
  CONFS = confs;
  // Lang() stores the choice, so later starts find it and do not ask. Translate() needs the name
  // in place.
  if (CONFS->plang.isEmpty()) CONFS->Lang(AskLanguage(Languages::kList, Languages::kDefault));
  Translate(translator);
  return -1;
}

int Listen(Instance& instance) {
  // A failure ends the start only when something answers on the name; otherwise the user is told,
  // and the player runs on without a socket.
  if (instance.Listen()) return -1;
  const QString socket = instance.Path().toHtmlEscaped();
  WDialog d(nullptr);
  if (instance.Held()) {
    // Another user's program, or a player that took nothing: a second player beside it would
    // share the library, and links would not reach this one.
    d.Button(QObject::tr("Close APP"), nullptr)
        ->Message(QObject::tr("Another program answers on the player's link socket %1 but does "
                              "not take course links: another user's program, or a player that "
                              "does not respond. So that your course links and your library "
                              "stay yours, this start ends. End that program, then start the "
                              "player again.")
                      .arg(socket),
                  false);
    d.exec();
    return 1;
  }
  d.Button(QObject::tr("Continue"), nullptr)
      ->Message(QObject::tr("The player's link socket %1 could not be made: %2. Course links "
                            "cannot reach this player, and a second start will not find it: "
                            "add courses with their code on the Add Course page, and start "
                            "the player only once.")
                    .arg(socket, instance.Error().toHtmlEscaped()),
                false);
  d.exec();
  return -1;
}

void Wire(Instance& instance, Win& win) {
  // The text comes from another process, so the window gets only what CourseLink::Code() returns:
  // a valid code or an empty string. With win as the context object, the connection ends when the
  // window is destroyed, while instance lives on in Run().
  QObject::connect(&instance, &Instance::Link, &win,
                   [&win](const QString& text) { win.Link(CourseLink::Code(text)); });
  QObject::connect(&instance, &Instance::Raise, &win, &Win::Front);
}

std::unique_ptr<Win> Window(Instance& instance, const QString& link) {
  auto win = std::make_unique<Win>();
  // A signal emitted before this has no receiver. The start's own link then takes the same path
  // through CourseLink::Code() as one handed over.
  Wire(instance, *win);
  if (!link.isEmpty()) win->Link(CourseLink::Code(link));
  return win;
}

int Run(int argc, char** argv) {
  Prepare();
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName("Orvane");
  // A player already running on this library takes the course link, or without one comes to
  // the front; this start ends there. One that answers as another user is told nothing.
  const QString link = CourseLink::Find(app.arguments());
  Instance instance(Instance::Name(Paths::Data()));
  // Nobody and Refused both go on to Boot(); Listen() later finds out whether the name is really
  // held.
  if (instance.Hand(link) == Instance::Handed::Taken) return 0;
  auto translator = std::make_unique<QTranslator>();
  int status = Boot(app, *translator);
  if (status >= 0) return status;
  status = Listen(instance);
  if (status >= 0) return status;
  auto win = Window(instance, link);
  status = app.exec();
  // The window goes first, while its translator is still installed, then the translator, while the
  // application object it removes itself from still exists.
  win.reset();
  translator.reset();
  return status;
}

}  // namespace Main
