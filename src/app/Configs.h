#pragma once

#include <QByteArray>
#include <QSqlQuery>
#include <QString>

// The settings a playback reads while it runs on the decoder thread. Copied from the record
// when the playback starts, so a change in the settings panel never races the decoder.
struct MediaConfs {
  bool vgpu = false;
  bool vlow = false;
  int vquality = 1;
  int pcache = 2;
  int arate = 0;
  int amono = 0;
  int aamp = 0;
  QString adevice;
  QString asample;
};

// The one settings record. Every field mirrors a row of the `configs` table: a change assigns
// the field and writes that key back at once (Update).
class Configs {
public:
  // The "adevice" text that names no device: the system's default output.
  static constexpr const char* DefaultDevice = "Default Output Device";

  bool vgpu = false;
  bool vhwd = false;
  bool vlow = false;
  bool ppause = false;
  bool pcont = true;
  bool pratea = false;
  bool ltr = true;  // layout direction; never stored
  int prate = 5;
  int pgain = 50;
  int vquality = 1;
  int pcache = 2;
  int dlfrom = -1;
  int dltill = 0;
  int arate = 0;
  int amono = 0;
  int aamp = 0;
  QString vapi = "Auto";
  QString adevice = DefaultDevice;
  QString asample = "Auto";
  QString plang;
  QByteArray precs;

  // Reads every row of `configs` on the default connection into the fields.
  void Load();

  void Update(const QString& key, const QByteArray& val);
  void Update(const QString& key, const QString& val);
  void Update(const QString& key, int val);
  void Lang(const QString& lang);
  void Quality(int q);
  void DlTill(int hour);
  // A name for the copy of the library that a reset keeps, in the data directory, of this
  // moment: "kv5-reset@<date and time>.db".
  static QString Backup();
  // Moves the database aside to backup, where it stays, and starts a new instance of the
  // program on an empty library; media files stay. False, with the database in its place and
  // open again, when it cannot be moved, no new instance starts, or a newer program wrote it.
  bool Reset(const QString& backup = Backup());

  MediaConfs Media() const;

private:
  void Set(const QString& key, const QByteArray& val);

  QSqlQuery query;
};

extern Configs* CONFS;
