#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// An enrolment as the service hands it out for a code: its identity, its access key, and the
// summaries of its courses. Everything in it has been checked; nothing in it names a path.
struct Enrolment {
  struct Course {
    QByteArray cid;    // 12 bytes
    QJsonObject info;  // "name" and "desc", both text
  };

  QByteArray lid;     // 12 bytes
  QByteArray key;     // access key, as UTF-8
  QJsonObject user;   // progress record
  QJsonObject info;   // enrolment summary
  QList<Course> courses;

  // Bounds far above any real course offer, so that a hostile answer costs little.
  static constexpr int kMaxCourses = 500;
  static constexpr int kMaxKey = 1024;
  static constexpr int kMaxName = 500;
  static constexpr int kMaxDesc = 20000;
  static constexpr int kMaxAnswer = 4 << 20;

  // The request body: kind 20, the platform, the code as UTF-8 (spaces around it dropped).
  static QByteArray Request(const QString& code);
  // The answer read strictly: any identifier that is not 24 hex digits, any field of the wrong
  // type, a repeated course or a bound exceeded refuses the whole answer. why is set to the
  // reason, in plain words, when it returns nothing.
  static std::optional<Enrolment> Parse(const QByteArray& answer, QString* why);
};
