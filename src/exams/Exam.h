#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

class QRandomGenerator;

// The rules of an exam without its view: scoring, the service's request and report bodies, the
// head's wording, the clock and countdown texts and where options sit in the answers grid.
// Pure logic: no widgets, no clock, no network; tested without a window.
class Exam {
public:
  // A question's chosen option: its identifier (12 bytes) and the option's index in "opts".
  using Answer = QPair<QByteArray, int>;

  // The percentage of correct answers, rounded half away from zero; 0 for an exam without
  // questions, which has no percentage of its own.
  static int Percent(int correct, int count);
  static bool Passes(int correct, int count, int mark);
  // A count or an option index in the report's one signed byte: above 127 it reads 127, below
  // 0 it reads 0.
  static char Byte(int value);
  // The result event's body: the exam, the number of correct answers, then each answered
  // question with its option, in question order.
  static QByteArray Report(const QByteArray& exam, int correct, const QList<Answer>& answers);
  // The exam check request: kind 50, the platform, the enrolment, the exam.
  static QByteArray Check(const QByteArray& lid, const QByteArray& exam);
  // The seconds an "x-wait" header asks for; anything but a positive decimal number is 0, and
  // more than a century is a century.
  static qint64 XWait(const QByteArray& header);
  // Seconds still to wait before a retake after the moment num (seconds since the epoch) with
  // a wait of minutes.
  static qint64 Remaining(qint64 num, int wait, qint64 now);

  // The retake wait in minutes up to an hour, hours up to a day, then days (both rounded).
  static QString Wait(int minutes);
  // The head's feature line (rich text), empty when no feature applies; it reads in the
  // direction of its words.
  static QString Features(bool passed, bool preq, int mark, int minutes, int wait);
  // A text of the "Exam" translation context, in the interface's language; n fills "%n".
  static QString Tr(const char* text, int n = -1);
  // Whether a text (rich text or plain) reads right to left: its first strong character
  // decides, so that an exam in either language reads its own way in the right-to-left view.
  static bool RightToLeft(const QString& html);
  // The direction mark that starts such a text: U+200F right to left, U+200E left to right.
  static QString Mark(const QString& html);
  // "hh:mm:ss"; from a day on the hours are the total, as many digits as they take.
  static QString Clock(qint64 seconds);
  // Unpadded days, hours, minutes and seconds, each only from its unit on: "2d/3:4:5", "59".
  static QString Countdown(qint64 seconds);
  // Grid positions for n options: the cells 0..3 of the 2 × 2 grid, extended by rows of two
  // when there are more than four, shuffled with the Fisher–Yates method. Option j sits in
  // row position[j] / 2, column position[j] % 2; the positions past n stay empty.
  static QVector<int> Placement(int n, QRandomGenerator& random);
  // The progress record with the exam (hex, any case) among its passed "exams", in lower case
  // and once.
  static QJsonObject Pass(const QJsonObject& progress, const QString& exam);
};
