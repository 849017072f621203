/*
 * Fills the player's database with a library that can be made again from the same numbers: ids,
 * texts and lengths follow from course and content indexes, and only the time stamps come from the
 * clock. Make opens the database, brings the schema up to date and sets CONFS, then runs Fill
 * inside a transaction. Fill writes the enrolments first, then builds each course's item list,
 * checks it against Limits, inserts it and marks part of its media watched. Failures travel back
 * as text, an empty one meaning success.
 */
#include "Fixture.h"

#include "Names.h"

#include "app/Configs.h"
#include "app/Database.h"
#include "app/Paths.h"
#include "app/Schema.h"
#include "app/Transaction.h"
#include "library/Limits.h"
#include "progress/Seen.h"
#include "progress/Watched.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace Fixture {

namespace {

QByteArray Compact(const QJsonObject& o) {
  return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Always 24 hex digits, which is 12 bytes once decoded: Hex(1, 2) is 00000001 followed by
// 0000000000000002.
QString Hex(int course, int n) {
  return QString::asprintf("%08x%016x", unsigned(course), unsigned(n));
}

QString Sentence(quint32 n) {
  return Names::Pick(Names::Sentences(), Names::Mix(n));
}

QString Capital(QString s) {
  if (!s.isEmpty()) s[0] = s[0].toUpper();
  return s;
}

// What Items hands back to Fill for each audio or video, so that watched ranges can be kept under
// the item's own id.
struct Media {
  QByteArray id;
  int seconds;
};

// One course's item list as the service sends it. n counts contents across the course (from 1);
// exams lists the segments that end with an exam, the first of them gating what follows.
QJsonArray Items(int course, int segments, int contents, const QList<int>& exams,
                 QList<Media>* media) {
  QJsonArray items;
  int n = 0;
  for (int s = 0; s < segments; ++s) {
    // The remainder goes to the first segments, one each: 1500 contents in 40 segments give 38 to
    // segments 0 to 19 and 37 to the other 20.
    const int here = contents / segments + (s < contents % segments ? 1 : 0);
    items.append(QJsonObject{
        {"type", "seg"},
        {"name", QString("Segment %1: %2").arg(s + 1).arg(Capital(Names::Topic(1000 + s)))},
        {"desc", "<p>" + Sentence(quint32(course * 131 + s)) + "</p>"},
        {"stat", 1}});
    for (int k = 0; k < here; ++k) {
      ++n;
      // Contents per course stay below 7919, so no two contents of the library share a seed.
      const quint32 m = Names::Mix(quint32(course * 7919 + n));
      QJsonObject item{{"_id", Hex(course, n)},
                       {"desc", "<p>" + Sentence(m >> 4) + "</p>"},
                       {"stat", 1}};
      // Tested before the other kinds, so an exam takes the segment's last place whatever its
      // number: content 760, which ends segment 19, would otherwise be a reading.
      const bool exam = k == here - 1 && exams.contains(s);
      if (exam) {
        item["type"] = "exm";
        item["name"] = QString("Checkpoint exam %1").arg(exams.indexOf(s) + 1);
        item["exam"] = QJsonObject{{"mark", 60},
                                   {"time", 20},
                                   {"wait", 1},
                                   {"preq", s == exams.first() ? 1 : 0},
                                   {"online", 1}};
        // Question ids start far above the content numbers and step by 100 per content, more than
        // the 15 questions: content 760 gets 176000 to 176014.
        QJsonArray questions;
        for (int q = 0; q < 15; ++q)
          questions.append(QJsonObject{
              {"_id", Hex(course, 100000 + n * 100 + q)},
              {"desc", QString("Which of these belongs to %1?").arg(Names::Topic(n + q))},
              {"opts", QJsonArray{"The first answer", "The second answer", "The third answer",
                                  "None of them"}}});
        item["items"] = questions;
      } else if (n % 5 == 0) {
        item["type"] = "txt";
        item["name"] = QString("Reading %1: %2").arg(n).arg(Names::Topic(n));
        item["time"] = int(2 + m % 14);
        QString body;
        for (int p = 0; p < 6; ++p) body += "<p>" + Sentence(m + p) + " " + Sentence(m + p + 7) + "</p>";
        item["text"] = body;
      } else {
        // Multiples of five are already readings, so content 35 is no audio although 35 % 8 is 3.
        const bool audio = n % 8 == 3;
        // From 180 to 1499 seconds; the item's time below is in milliseconds, while the chapter
        // times and Media stay in seconds.
        const int seconds = int(180 + m % 1320);
        item["type"] = audio ? "aud" : "vid";
        item["name"] = QString("%1 %2: %3").arg(audio ? "Listening" : "Lesson").arg(n).arg(Names::Topic(n));
        item["time"] = qint64(seconds) * 1000;
        const qint64 bytes = qint64(seconds) * (audio ? 16000 : 500000);
        item["size"] = QJsonArray{bytes, bytes / 4};
        item["cdn"] = QJsonArray{3, 12};
        if (!audio && n % 3 == 0)
          item["items"] = QJsonArray{QJsonObject{{"name", "Opening"}, {"time", 0}},
                                     QJsonObject{{"name", "The example"}, {"time", seconds / 3}},
                                     QJsonObject{{"name", "Summing up"}, {"time", 2 * seconds / 3}}};
        media->append({QByteArray::fromHex(Hex(course, n).toLatin1()), seconds});
      }
      items.append(item);
    }
  }
  return items;
}

QString Fail(const QSqlQuery& q) {
  return q.lastError().text();
}

// Stops at the first failure and leaves the commit to Make. The course folders are made outside
// the transaction, so they remain after a failed run.
QString Fill(const QString& courses) {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  QSqlQuery q;
  for (int e = 0; e < kEnrolments; ++e) {
    q.prepare("INSERT INTO licenses (lid, key, user, info) VALUES (?, ?, ?, ?)");
    q.addBindValue(Lid(e));
    q.addBindValue(QByteArray("access-key-") + QByteArray::number(e * 7919 + 1));
    q.addBindValue(QByteArray(R"({"exams":[]})"));
    q.addBindValue(QString(R"({"name":"Enrolment %1"})").arg(e + 1));
    if (!q.exec()) return Fail(q);
  }
  for (int i = 0; i < kCourses; ++i) {
    const QString path = QDir(courses).absoluteFilePath(QString::fromLatin1(Cid(i).toHex()));
    if (!QDir().mkpath(path)) return "cannot make " + path;
    const QJsonObject info{{"name", Names::Course(i)}, {"desc", Names::Desc(i)}};
    QList<Media> media;
    QJsonArray items;
    if (i == 0)
      items = Items(i, kSegments, kContents, {19, 39}, &media);
    else if (i % 4 == 1) {
      const quint32 m = Names::Mix(quint32(i));
      const int segments = int(2 + m % 5);
      // A whole multiple of the segment count, so every segment gets the same number of contents:
      // 5 segments of 5 make 25.
      items = Items(i, segments, segments * int(3 + (m >> 8) % 8), {}, &media);
    }
    if (const QString why = Limits::Check(info, items); !why.isEmpty())
      return QString("course %1 breaks a bound: %2").arg(i).arg(why);
    q.prepare(
        "INSERT INTO courses (lid, cid, info, data, path, sync, last) VALUES (?, ?, ?, ?, ?, ?, ?)");
    q.addBindValue(Lid(i));
    q.addBindValue(Cid(i));
    q.addBindValue(QString::fromUtf8(Compact(info)));
    // As synchronisation stores an item list, and as adding a course stores the empty one.
    q.addBindValue(items.isEmpty() ? QByteArray("[]")
                                   : QJsonDocument(items).toJson(QJsonDocument::Compact));
    q.addBindValue(path);
    q.addBindValue(items.isEmpty() ? 0 : now - 86400000LL + i);
    // One millisecond older per course, so that no two tie and course 0 is the most recent.
    q.addBindValue(now - i);
    if (!q.exec()) return Fail(q);
    const int watched = i == 0 ? media.size() / 4 : media.size() / 3;
    // Odd entries are watched whole, even ones for 30 to 88 per cent: entry 2 of 600 seconds gets
    // 32 per cent, 192 seconds. Courses without media skip the loop.
    for (int k = 0; k < watched; ++k) {
      // Watched from the start, some to the end and some part of the way.
      const int to = k % 2 ? media[k].seconds : media[k].seconds * (30 + k % 60) / 100;
      if (!Seen::Keep(media[k].id, {{0, Watched::Unit(to)}})) return "cannot keep watched ranges";
    }
  }
  return {};
}

}  // namespace

// Wraps at kEnrolments, so courses 0, 20, 40 and so on share an enrolment, and Fill can use it for
// both tables.
QByteArray Lid(int i) {
  return QByteArray::fromHex(QString::asprintf("b0e0%020x", unsigned(i % kEnrolments)).toLatin1());
}

QByteArray Cid(int i) {
  return QByteArray::fromHex(QString::asprintf("c0e0%020x", unsigned(i)).toLatin1());
}

QString Make(const QString& courses) {
  if (!Database::Open()) return "cannot open " + Paths::Database();
  Schema::Update(Paths::Data());
  Configs confs;
  // CONFS points at a local object, so it must be cleared before Make returns.
  CONFS = &confs;
  confs.Load();
  confs.Lang("English");
  QString why;
  {
    // The block ends the transaction while CONFS is still set; the commit is tried only when Fill
    // returned an empty text.
    Transaction t;
    if (!t.Began())
      why = t.Error().text();
    else if ((why = Fill(courses)).isEmpty() && !t.Commit())
      why = t.Error().text();
  }
  CONFS = nullptr;
  return why;
}

}  // namespace Fixture
