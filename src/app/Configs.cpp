/*
 * Carries settings between the one record in memory and the `configs` table. Load() passes each
 * row to Set(), which looks the key up and converts the bytes; later changes assign a field and go
 * through an Update() overload to the table. Those writes share one query member, so the record
 * must be constructed after the default connection exists. Reset() gives that query up, closes the
 * connection and moves the library away, and puts things back when a step fails.
 */
#include "Configs.h"

#include "app/Paths.h"
#include "app/Schema.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QVariant>

Configs* CONFS = nullptr;

namespace {

// Text that is no whole number, or one too large for an int, counts as 0 and not as the field's
// default: " 7 " gives 7, "abc" and "" give 0.
int Number(const QByteArray& val) {
  bool ok = false;
  int n = val.trimmed().toInt(&ok);
  return ok ? n : 0;
}

}  // namespace

void Configs::Set(const QString& key, const QByteArray& val) {
  struct Flag {
    const char* key;
    bool Configs::*field;
  };
  struct Int {
    const char* key;
    int Configs::*field;
  };
  struct Text {
    const char* key;
    QString Configs::*field;
  };
  static const Flag flags[] = {{"vgpu", &Configs::vgpu},   {"vhwd", &Configs::vhwd},
                               {"vlow", &Configs::vlow},   {"ppause", &Configs::ppause},
                               {"pcont", &Configs::pcont}, {"pratea", &Configs::pratea}};
  static const Int ints[] = {
      {"prate", &Configs::prate},   {"pgain", &Configs::pgain},   {"vquality", &Configs::vquality},
      {"pcache", &Configs::pcache}, {"dlfrom", &Configs::dlfrom}, {"dltill", &Configs::dltill},
      {"arate", &Configs::arate},   {"amono", &Configs::amono},   {"aamp", &Configs::aamp}};
  static const Text texts[] = {{"vapi", &Configs::vapi},
                               {"adevice", &Configs::adevice},
                               {"asample", &Configs::asample},
                               {"plang", &Configs::plang}};

  for (const Flag& f : flags)
    if (key == QLatin1String(f.key)) {
      this->*f.field = Number(val) != 0;
      return;
    }
  for (const Int& i : ints)
    if (key == QLatin1String(i.key)) {
      this->*i.field = Number(val);
      return;
    }
  for (const Text& t : texts)
    if (key == QLatin1String(t.key)) {
      // Decodes what the QString overload of Update() encoded with toLocal8Bit(), so the two have
      // to change together.
      this->*t.field = QString::fromLocal8Bit(val);
      return;
    }
  if (key == QLatin1String("precs")) precs = val;
  // Anything else (the schema's "ver" row, keys of other editions) is not a setting.
}

void Configs::Load() {
  // SELECT * ties this to the column order, key first and value second. A field whose key has no
  // row keeps its default.
  QSqlQuery q("SELECT * FROM configs");
  while (q.next()) Set(q.value(0).toString(), q.value(1).toByteArray());
  // Bounds the record only, not the stored row: a stored 9 becomes 3, and unreadable text, which
  // Number() turns into 0, becomes 1.
  vquality = qBound(1, vquality, 3);
  pcache = qBound(1, pcache, 100);
}

void Configs::Update(const QString& key, const QByteArray& val) {
  query.prepare("REPLACE INTO configs (key, val) VALUES (?, ?)");
  query.addBindValue(key);
  query.addBindValue(val);
  query.exec();
  query.finish();
}

void Configs::Update(const QString& key, const QString& val) {
  Update(key, val.toLocal8Bit());
}

void Configs::Update(const QString& key, int val) {
  Update(key, QByteArray::number(val));
}

void Configs::Lang(const QString& lang) {
  plang = lang;
  Update("plang", lang);
}

void Configs::Quality(int q) {
  vquality = q;
  Update("vquality", q);
}

void Configs::DlTill(int hour) {
  dltill = hour;
  Update("dltill", hour);
}

QString Configs::Backup() {
  return Paths::Data() + "/kv5-reset@" +
         QDateTime::currentDateTime().toString("yyyy-MM-dd-hh-mm-ss") + ".db";
}

bool Configs::Reset(const QString& backup) {
  // A newer program's library is that program's to read.
  if (Schema::Version() > Schema::kVersion) return false;
  // Lets go of the prepared statement before its connection closes.
  query = QSqlQuery();
  QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
  db.close();
  // Kept under its own name, never deleted: a reset after a passing failure must not cost the
  // library, and the copy is how the user brings it back. A library that cannot be moved is
  // not reset (the new instance would open it again).
  const QString path = Paths::Database();
  const bool moved = !QFile::exists(backup) && QFile::rename(path, backup);
  // The new instance starts only after the move, so it cannot open the old library.
  if (!moved || !QProcess::startDetached(QCoreApplication::applicationFilePath(), {})) {
    if (moved) QFile::rename(backup, path);
    db.open();
    query = QSqlQuery();
    return false;
  }
  // The connection stays closed on this path, so no setting can be written through it any more.
  QCoreApplication::quit();
  return true;
}

MediaConfs Configs::Media() const {
  MediaConfs m;
  m.vgpu = vgpu;
  m.vlow = vlow;
  m.vquality = vquality;
  m.pcache = pcache;
  m.arate = arate;
  m.amono = amono;
  m.aamp = aamp;
  m.adevice = adevice;
  m.asample = asample;
  return m;
}
