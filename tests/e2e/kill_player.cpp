// The player as tst_kill runs it in a child process, to be killed mid-playback: a window with
// the data directory and the network of its parent (XDG_DATA_HOME, the proxy variables, and the
// stand-in's CA in the file KILL_CA), in the course KILL_LID, KILL_CID (hexadecimal), playing
// the media whose complete cache file lies in the course folder. Every reported second is written
// to standard output as a line.
//   kill_player FOLDER ID SECONDS [STOP]
// STOP: stops the playback at that second (its ranges go to the service) and starts the media
// again, which resumes there.
#include "app/Configs.h"
#include "app/Main.h"
#include "app/Paths.h"
#include "app/Schema.h"
#include "library/WMedia.h"
#include "playback/Decoder.h"
#include "window/Win.h"

#include <QApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName("Orvane");
  const QStringList args = app.arguments();
  if (args.size() < 4) return 2;
  const QDir folder(args[1]);
  const QString id = args[2];
  int stopAt = args.size() > 4 ? args[4].toInt() : -1;

  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  ssl.addCaCertificates(QSslCertificate::fromPath(qEnvironmentVariable("KILL_CA")));
  QSslConfiguration::setDefaultConfiguration(ssl);
  Main::Frame(app);
  if (!Main::OpenDb()) return 3;
  Schema::Update(Paths::Data());
  CONFS = new Configs;
  CONFS->Load();
  CONFS->pcont = true;

  Win win;
  win.folder = folder;
  win.decoder->folder = folder;
  win.lid = QByteArray::fromHex(qgetenv("KILL_LID"));
  win.cid = QByteArray::fromHex(qgetenv("KILL_CID"));
  win.Surface();
  const QString file = folder.filePath(id + ".kivo");
  const QJsonObject item{{"_id", id},
                         {"type", "vid"},
                         {"name", "Clip"},
                         {"time", args[3].toInt() * 1000},
                         {"size", QJsonArray{QFileInfo(file).size(), 0}},
                         {"cdn", QJsonArray{1, 0}}};
  QWidget rows;
  auto* media = new WMedia(1, item, nullptr, nullptr, nullptr, folder);
  media->setParent(&rows);
  QObject::connect(win.decoder, &Decoder::Playing, &win, [&](int s, bool) {
    if (s < 0) return;
    std::printf("%d\n", s);
    std::fflush(stdout);
    if (stopAt < 0 || s < stopAt || win.content != media) return;
    stopAt = -1;
    win.Stop(false, false);
    win.Start(media);
  });
  win.Start(media);
  return app.exec();
}
