// A listener on a course-link socket, run by tst_instance as another user: it binds the path
// given, says "ready", and prints every line a client sends it as "got <line>".
#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  QLocalServer server;
  // Open to every user, as an attacker's listener would be.
  server.setSocketOptions(QLocalServer::WorldAccessOption);
  if (!server.listen(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "%s\n", qPrintable(server.errorString()));
    return 3;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  QObject::connect(&server, &QLocalServer::newConnection, [&server] {
    while (QLocalSocket* s = server.nextPendingConnection()) {
      QObject::connect(s, &QLocalSocket::readyRead, [s] {
        while (s->canReadLine()) {
          std::printf("got %s", s->readLine().constData());
          std::fflush(stdout);
        }
      });
    }
  });
  return app.exec();
}
