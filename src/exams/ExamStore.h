#pragma once

#include <QByteArray>
#include <QSqlError>

// What an exam keeps in the database: the moment of its last failure (key 0 of "metas"), from
// which the retake wait runs, and a pass in the enrolment's progress record. On the default
// connection, GUI thread.
namespace ExamStore {

// The moment of exam id's last failure, or one that leaves the service's wait; 0 when none.
qint64 Failed(const QByteArray& id);
// Stores num as that moment; the statement's error, if any.
QSqlError Fail(const QByteArray& id, qint64 num);
// Adds exam id to enrolment lid's progress record as it is stored now: read and written in one
// transaction, so that no other write to the record comes between. The error, if any.
QSqlError Passed(const QByteArray& lid, const QByteArray& id);

}  // namespace ExamStore
