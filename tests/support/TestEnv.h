#pragma once

#include "app/Configs.h"
#include "app/Database.h"
#include "app/Paths.h"
#include "app/Schema.h"
// What the programs that start a player of their own use beside this: the start-up's steps and
// the edition's addresses (declarations only, so a test of the core alone compiles with them).
#include "app/Edition.h"
#include "app/Main.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

// A private data directory for one test program: the player's paths resolve below it, so a test
// never sees the user's own library. Open() brings up the database and the settings record as
// start-up does.
class TestEnv {
public:
  TestEnv() {
    QCoreApplication::setApplicationName("Orvane");
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
  }
  ~TestEnv() { Close(); }

  QString Data() const { return Paths::Data(); }

  bool Open() {
    if (!Database::Open()) return false;
    Schema::Update(Paths::Data());
    CONFS = new Configs;
    CONFS->Load();
    return true;
  }

  void Close() {
    delete CONFS;
    CONFS = nullptr;
    if (QSqlDatabase::contains(QSqlDatabase::defaultConnection)) {
      QSqlDatabase::database(QSqlDatabase::defaultConnection, false).close();
      QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    }
  }

  // The stored resume second of a content (-1: none).
  static int Resume(const QByteArray& id) {
    QSqlQuery q;
    q.prepare("SELECT num FROM metas WHERE id=? AND key=0");
    q.addBindValue(id);
    q.exec();
    return q.next() ? q.value(0).toInt() : -1;
  }

  QTemporaryDir dir;
};
