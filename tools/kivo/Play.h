#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// `kivo play`: the real playback engine, headless, on a complete kivo file. The file becomes
// the complete cache file of a media content in a temporary course folder, so nothing is
// downloaded; the settings are the defaults, held in memory (no database is opened). Sound
// goes to the default audio output (or nowhere, as fast as it comes); pictures go through
// the painter surface's chain into a 1280x720 surface and are freed when released.
class Play {
public:
  struct Seek {
    int second;
    int mode;  // 0 nearest, 1 backward, 16 forward
  };
  struct Options {
    QString file;
    double speed = 1.0;
    double volume = 1.0;
    QList<Seek> seeks;
    bool null = false;
  };
  // What one playback did, as the closing line reports it.
  struct Result {
    qint64 videoFrames = 0;
    qint64 painted = 0;
    qint64 samples = 0;
    int rate = 0;
    int code = 0;
    int sub = 0;
  };

  static const char* const kHelp;

  // The arguments after "play"; empty or what is wrong with them.
  static QString Parse(const QStringList& args, Options& options);
  // Plays to the end of the media or the first error; why it could not play at all is left
  // in why (and the result is meaningless).
  static Result Run(const Options& options, QString& why);
  // The closing line, newline included.
  static QString Line(const Result& result);
  // Parse, Run and the line: the `kivo play` command. Returns the exit status.
  static int Main(int argc, char** argv);
};
