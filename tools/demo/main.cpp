// orvane-demo: the demo course for the local stand-in, and its import into a player's library.
#include "DemoCourse.h"
#include "Import.h"
#include "Night.h"
#include "Probe.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

const char* const kHelp =
    "usage: orvane-demo COMMAND ...\n"
    "\n"
    "  orvane-demo content ROOT MEDIA_DIR [COPIES]\n"
    "      writes the demo enrolment and course, its pictures and its media into the\n"
    "      stand-in's content root ROOT; MEDIA_DIR holds welcome.kivo, melody.kivo,\n"
    "      bunny.kivo and their low-complexity variants welcomeL.kivo, melodyL.kivo,\n"
    "      bunnyL.kivo; COPIES more courses of the same contents join the enrolment\n"
    "  orvane-demo import DATA_DIR ROOT COURSES_DIR\n"
    "      puts every enrolment and course of ROOT into the player's library\n"
    "      DATA_DIR/kv5.db, each course with the folder COURSES_DIR/<course id>; rows\n"
    "      already there stay as they are\n"
    "  orvane-demo code\n"
    "      prints the demo enrolment's code (the player adds the course with it)\n"
    "  orvane-demo night DATA_DIR\n"
    "      opens the night download window of the library DATA_DIR/kv5.db from the\n"
    "      present hour to midnight, so that its download list fetches at once\n"
    "  orvane-demo check\n"
    "      makes the player's version check request with the system's proxy settings and\n"
    "      certificate checks, as the player would; fails unless the answer is 200\n";

// Turns the convention shared by the commands, an empty text for success, into an exit code: 0, or
// 1 with the message on stderr.
int Done(const QString& error) {
  if (error.isEmpty()) return 0;
  std::fprintf(stderr, "orvane-demo: %s\n", qPrintable(error));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Read straight from argv because the command decides which kind of application object is made,
  // and Qt's argument list needs that object first.
  const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  if (command == "content" && (argc == 4 || argc == 5)) {
    // Pictures are drawn into images: fonts are needed, a display is not.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // This list still holds the program name, so ROOT is args[2]. The list for the other commands
    // drops it, and their first operand is args[1].
    const QStringList args = app.arguments();
    bool ok = true;
    const int copies = argc == 5 ? args[4].toInt(&ok) : 0;
    // The upper limit comes from the course identifiers: the last byte starts at c1 and has room
    // for 62 more values, up to ff. toInt clears ok for text that is not a number.
    if (!ok || copies < 0 || copies > 62) return Done("COPIES is a number from 0 to 62");
    return Done(DemoCourse::Write(args[2], args[3], copies));
  }
  // The other commands draw nothing, so the core application is enough; it supports Qt's database
  // drivers and the event loop of the check.
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  // Each test includes the exact number of arguments, so a known command with too few or too many
  // falls through to the help text.
  if (command == "import" && args.size() == 4) return Done(Import::Run(args[1], args[2], args[3]));
  if (command == "night" && args.size() == 2) return Done(Night::Run(args[1]));
  if (command == "check" && args.size() == 1) return Done(Probe::Run());
  if (command == "code" && args.size() == 1) {
    std::puts(DemoCourse::kCode);
    return 0;
  }
  // Help that was asked for goes to stdout with code 0; anything unmatched gets the same text on
  // stderr with code 2, distinct from the 1 of a command that failed.
  std::fputs(kHelp, command == "help" ? stdout : stderr);
  return command == "help" ? 0 : 2;
}
