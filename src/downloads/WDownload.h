#pragma once

#include <QByteArray>
#include <QColor>
#include <QWidget>

class BButton;
class QKeyEvent;
class QLabel;
class WLoad;

// One file of the download list: a delete button, the name, the percentage present and, while
// it is fetched, a turning ring and a line with the speed and the time still needed; a file
// that failed for a lasting reason shows the error icon instead. A row of the page's list for the
// keyboard (src/window/Rows.h): the arrows move through the rows, Tab reaches its delete button.
class WDownload : public QWidget {
  Q_OBJECT

public:
  WDownload(int id, const QByteArray& lid, const QByteArray& cid,
            const QByteArray& mid, bool low, qint64 size, const QString& name);

  // Hides the error icon, and hides the ring when stopped or shows it turning when not.
  void Pause(bool stopped);
  // Stores a result code; a positive one shows the error icon with its explanation.
  void Fail(int code, int sub);
  // Shows the error icon with why the last answer was refused, or hides it; the code stays, so
  // the row stays in line.
  void Refused(bool refused);
  // No host answered (SDownloader::Unreached): the ring stops and the second line says that
  // the file waits for the network, and why (local: this machine has no way out).
  void Unreached(bool local);
  // Back in line: code 0 and no error icon.
  void Clear();
  // The whole percentage present.
  void Percent(double progress);
  // The second line while fetched; empty hides it.
  void Detail(const QString& text);
  // The explanation of a positive result code (sub: the file error number or the size in MiB).
  static QString Tip(int code, int sub);

  int id;
  qint64 size;
  bool low;
  // 0 never tried or reset, -1 ended short or stopped, positive: failed (skipped until reset).
  int code = 0;
  QByteArray lid;
  QByteArray cid;
  QByteArray mid;
  QString name;
  // Bytes present as last known.
  qint64 have = 0;
  BButton* remove;
  QLabel* label;
  QLabel* status;
  QLabel* detail;
  QLabel* error = nullptr;
  WLoad* ring = nullptr;

signals:
  // Its delete button was pressed: the list removes the file.
  void Delete();

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  // Shows the error icon with its explanation.
  void Warn(const QString& tip);

  QColor colour{"#FFF"};
};
