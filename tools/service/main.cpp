// orvane-service: the local stand-in for the content service, as a program.
#include "Service.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Read end, then write end; filled in by main before the signal handlers are installed.
int quitPipe[2] = {-1, -1};

void OnSignal(int) {
  // A signal handler may call very few functions, and write is one of them. The byte makes the
  // read end of the pipe readable, which wakes the event loop; its value doesn't matter.
  const char byte = 1;
  [[maybe_unused]] const auto written = write(quitPipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("orvane-service");

  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Local stand-in for the content service: an HTTP forward proxy on 127.0.0.1.");
  parser.addHelpOption();
  parser.addPositionalArgument("root", "Content root (layout in tools/service/README.md).");
  parser.addPositionalArgument("port", "Port to listen on; 0 = any free port.");
  parser.addPositionalArgument("certs", "Folder of the test CA and the host certificates.");
  const QCommandLineOption log("log", "Append every request to <file> as JSON lines.", "file");
  const QCommandLineOption uploads("uploads", "Append every accepted upload to <file>.", "file");
  const QCommandLineOption chaos(
      "chaos", "Spoil a share of the requests with random faults drawn from <seed>.", "seed");
  const QCommandLineOption share("chaos-share",
                                 "The share of requests --chaos spoils, in percent (default 10).",
                                 "percent", "10");
  parser.addOption(log);
  parser.addOption(uploads);
  parser.addOption(chaos);
  parser.addOption(share);
  // Ends the program here for --help or an unknown option.
  parser.process(app);

  const QStringList args = parser.positionalArguments();
  bool ok = false;
  // With a wrong number of arguments ok stays false, so the check below prints the usage and args
  // is never indexed out of range.
  const uint port = args.size() == 3 ? args[1].toUInt(&ok) : 0;
  bool chaosOk = true, shareOk = true;
  const quint64 seed = parser.isSet(chaos) ? parser.value(chaos).toULongLong(&chaosOk) : 0;
  const int percent = parser.value(share).toInt(&shareOk);
  // The port is still a full uint here, so 70000 is refused instead of wrapping to 4464 in the
  // cast to quint16.
  if (!ok || port > 65535 || !chaosOk || !shareOk || percent < 0 || percent > 100) {
    std::fprintf(stderr,
                 "usage: orvane-service [--log file] [--uploads file] [--chaos seed "
                 "[--chaos-share percent]] root port certs\n");
    return 2;
  }

  svc::Service service(args[0], args[2]);
  // Files and chaos are set before Start, so they already apply to the first request.
  if (parser.isSet(log) && !service.SetLogFile(parser.value(log))) {
    std::fprintf(stderr, "orvane-service: cannot open %s\n", qPrintable(parser.value(log)));
    return 1;
  }
  if (parser.isSet(uploads) && !service.SetUploadFile(parser.value(uploads))) {
    std::fprintf(stderr, "orvane-service: cannot open %s\n", qPrintable(parser.value(uploads)));
    return 1;
  }
  if (parser.isSet(chaos)) service.SetChaos(seed, percent);
  if (!service.Start(static_cast<quint16>(port))) {
    std::fprintf(stderr, "orvane-service: %s\n", qPrintable(service.Error()));
    return 1;
  }

  // Stop cleanly on SIGTERM and SIGINT, so that open tunnels are closed in order.
  if (pipe(quitPipe) == 0) {
    auto* notifier = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, &app);
    // quit runs from the event loop, outside the signal handler, and makes exec return. If the
    // pipe can't be made, the signals keep their default action.
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
  }

  // Prints the port in use, which differs from the argument when that was 0.
  std::printf("proxy 127.0.0.1:%u\nca %s\n", service.Port(), qPrintable(service.CaFile()));
  // Output to a pipe or file is buffered, so without the flush a parent process waiting for these
  // lines would not see them yet.
  std::fflush(stdout);
  const int code = app.exec();
  service.Stop();
  return code;
}
