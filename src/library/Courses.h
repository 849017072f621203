#pragma once

#include <QByteArray>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include <vector>

// The stored courses as the course list reads and changes them, in the database of the GUI
// thread's connection. No widgets.
namespace Courses {

// One course of the list: its enrolment's access key, its folder and its summary as stored
// (JSON text).
struct Listed {
  QByteArray lid;
  QByteArray cid;
  QByteArray key;
  QString path;
  QByteArray info;
};

// Every course whose enrolment is stored, most recently opened first. A failed query leaves err
// set and returns nothing.
std::vector<Listed> List(QSqlError* err);
// Stores the course's new folder; false when the statement failed.
bool Move(const QByteArray& lid, const QByteArray& cid, const QString& path);
// The images the stored description names: the items' pictures, then the summary's cover
// (empty when it names none). Nothing for a course not stored.
QStringList Images(const QByteArray& lid, const QByteArray& cid);
// Deletes the course with the watched ranges of its media (Seen::Forget), in one transaction:
// all or nothing. Returns the failure, or no error.
QSqlError Delete(const QByteArray& lid, const QByteArray& cid);

}  // namespace Courses
