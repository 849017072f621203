#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// The download list as stored (`downloads`), with what a row needs of its course, in the
// database of the GUI thread's connection. A failed statement reads as nothing found, as the
// page has always taken it. No widgets.
namespace Downloads {

// One listed file.
struct Listed {
  int id = 0;
  QByteArray lid;
  QByteArray cid;
  QByteArray mid;
  bool low = false;
  qint64 size = 0;
  QString name;
};

// Every listed file in id order, the order the list fetches in.
std::vector<Listed> List();
// Lists a file; its id, or -1 when nothing was listed (a file listed already fails the unique
// index).
int Add(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid, bool low, qint64 size,
        const QString& name);
void Delete(int id);
// The course folder of a row, with its enrolment's access key in key when given; empty when
// the course is gone.
QString Folder(const QByteArray& lid, const QByteArray& cid, QByteArray* key);
// The course's folder and stored item list (JSON text); false when the course is not stored.
bool Course(const QByteArray& lid, const QByteArray& cid, QString* path, QByteArray* data);

}  // namespace Downloads
