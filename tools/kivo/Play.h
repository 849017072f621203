#pragma once

#include <QString>
#include <QStringList>

// `kivo play`: the real playback engine, headless, on a complete kivo file. The file becomes
// the complete cache file of a media content in a temporary course folder, so nothing is
// downloaded; the settings are the defaults, held in memory (no database is opened). Sound
// goes to the default audio output; pictures go through the painter surface's chain and are
// freed when painted.
class Play {
public:
  struct Options {
    QString file;
    int seconds = -1;  // stop after this many seconds of media (-1: at the end)
    double tempo = 1.0;
    double volume = 1.0;
    int seek = -1;  // start here (-1: from the start)
    int mode = 0;   // seek mode: 0 nearest, 1 backward, 16 forward
    int width = 0;  // surface size; 0 keeps the picture's own dimension
    int height = 0;
  };

  static const char* const kHelp;

  // The arguments after "play"; empty or what is wrong with them.
  static QString Parse(const QStringList& args, Options& options);
  // Plays to the end or for options.seconds, printing one line per second of media and one
  // at the end; an error is one line on standard error. Returns the exit status.
  static int Run(const Options& options);
  // Parse and Run: the `kivo play` command.
  static int Main(int argc, char** argv);
};
