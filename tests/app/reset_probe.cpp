// Stands in for the player when a test resets the database: "reset" opens the database and
// resets it; started without arguments (as the reset starts the new instance) it leaves a
// marker with its process id in the data directory and ends.
#include "app/Configs.h"
#include "app/Database.h"
#include "app/Paths.h"
#include "app/Schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("Orvane");
  if (app.arguments().size() < 2) {
    QFile marker(Paths::Data() + "/started");
    if (!marker.open(QIODevice::WriteOnly)) return 2;
    marker.write(QByteArray::number(QCoreApplication::applicationPid()));
    return 0;
  }
  if (!Database::Open()) return 3;
  Schema::Update(Paths::Data());
  CONFS = new Configs;
  CONFS->Load();
  QTimer::singleShot(0, [] { CONFS->Reset(); });
  return app.exec();
}
