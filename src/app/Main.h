#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class Instance;
class QApplication;
class QTranslator;
class Win;

// Start-up of the player, one step after the other; main() strings them together and tests
// call the steps alone.
namespace Main {

// Before the application object exists: thread priority and high-DPI attributes.
void Prepare();
// Fonts, name, icon, palette and style sheet.
void Frame(QApplication& app);
// The untranslated "DbErr." dialog; returns the process's exit status (1).
int DbFailure();
// The library was written by a newer program: says so (in the stored language, when there is
// one), touches nothing, and returns the process's exit status (1).
int Newer(QTranslator& translator);
// The first-run language choice over list ("English&Farsi"): a single entry is taken as it is,
// otherwise the user picks one, each shown by its endonym; returns the language.
QString AskLanguage(const QString& list, const QString& preferred);
// Sets `domain`, installs the catalogue and the direction flag for CONFS->plang.
void Translate(QTranslator& translator);
// The whole start-up up to the main window: returns -1 to go on, or an exit status.
int Boot(QApplication& app, QTranslator& translator);
// Takes later starts' messages on instance. A failure is told to the user: when something else
// answers on the socket the player does not start (returns 1, the exit status); otherwise it
// goes on without links (returns -1).
int Listen(Instance& instance);
// A handed link fills the add page, a start without one brings the window to the front.
void Wire(Instance& instance, Win& win);
// The main window, wired to instance, with the command line's course link (or none) on its add
// page.
std::unique_ptr<Win> Window(Instance& instance, const QString& link);
// The complete run.
int Run(int argc, char** argv);

}  // namespace Main
