/*
 * Works out an exam's score, message bodies, feature line, time texts, option positions and
 * progress record from the values handed in. No method keeps state; callers supply the current
 * time and the random generator, and store the results themselves. Passes builds on Percent and
 * Report on Byte, while Features combines Wait, Tr and Mark, which takes its direction from
 * RightToLeft.
 */
#include "exams/Exam.h"

#include "library/Format.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The platform number of this build, as in API's "p".
constexpr char kPlatform = 2;
// Counts each year as 366 days, 3162240000 seconds in all; that exceeds a signed 32-bit int, hence
// the LL.
constexpr qint64 kCentury = 100LL * 366 * 86400;

// A non-empty style must start with a semicolon, since it continues the nowrap rule, which keeps
// the icon beside its text.
QString Span(const QString& style, char16_t icon, const QString& text) {
  return "<span style='white-space: nowrap" + style + "'>" + QChar(icon) + " " + text + "</span>";
}

}  // namespace

int Exam::Percent(int correct, int count) {
  if (count <= 0) return 0;
  return int(std::lround(correct * 100.0 / count));
}

bool Exam::Passes(int correct, int count, int mark) {
  // Compares the rounded percentage: 2 of 3 is 66.67, becomes 67 and passes a mark of 67.
  return Percent(correct, count) >= mark;
}

char Exam::Byte(int value) {
  return char(std::clamp(value, 0, 127));
}

QByteArray Exam::Report(const QByteArray& exam, int correct, const QList<Answer>& answers) {
  QByteArray body = exam;
  body.append(Byte(correct));
  // Nothing separates the entries; with a 12-byte identifier each answer takes 13 bytes.
  for (const Answer& a : answers) body.append(a.first).append(Byte(a.second));
  return body;
}

QByteArray Exam::Check(const QByteArray& lid, const QByteArray& exam) {
  QByteArray body;
  body.append(char(50)).append(kPlatform).append(lid).append(exam);
  return body;
}

qint64 Exam::XWait(const QByteArray& header) {
  bool ok = false;
  const qint64 s = header.trimmed().toLongLong(&ok);
  if (!ok || s <= 0) return 0;
  return std::min(s, kCentury);
}

qint64 Exam::Remaining(qint64 num, int wait, qint64 now) {
  // Widened before multiplying so that a long wait cannot overflow int. Zero or less means the
  // wait is over: 1000 + 2 * 60 - 1090 leaves 30.
  return num + qint64(wait) * 60 - now;
}

QString Exam::Wait(int minutes) {
  if (minutes <= 60) return Tr("%n minute(s)", minutes);
  if (minutes <= 1440) return Tr("%n hour(s)", int(std::lround(minutes / 60.0)));
  return Tr("%n day(s)", int(std::lround(minutes / 1440.0)));
}

QString Exam::Features(bool passed, bool preq, int mark, int minutes, int wait) {
  QStringList spans;
  QString words;
  auto add = [&](const char* style, char16_t icon, const QString& text) {
    spans << Span(style, icon, text);
    // Collected without the icons, because private-use characters count as left to right and the
    // first icon would decide the direction in Mark.
    words += text;
  };
  if (passed) add("; color: #098;", 0xE004, Tr("Passed"));
  if (preq) add("; color: #B05;", 0xE001, Tr("Prerequisite of the later contents"));
  if (mark) add("", 0xE002, Tr("Pass mark: %1%").arg(mark));
  if (minutes) add("", 0xE000, Tr("Duration: %1").arg(Tr("%n minute(s)", minutes)));
  if (wait) add("", 0xE003, Tr("Retake after: %1").arg(Wait(wait)));
  if (spans.isEmpty()) return {};
  return "<div style='white-space: pre-wrap; line-height: 1.3; text-align: center'>" + Mark(words) +
         spans.join("     ") + "</div>";
}

QString Exam::Tr(const char* text, int n) {
  return QCoreApplication::translate("Exam", text, nullptr, n);
}

bool Exam::RightToLeft(const QString& html) {
  // Tags and character references are passed over; they are no words of the text.
  QChar skipTo;
  for (const QChar c : html) {
    if (!skipTo.isNull()) {
      // A lone "&" ends at the next space.
      if (c == skipTo || (skipTo == ';' && c.isSpace())) skipTo = QChar();
      continue;
    }
    if (c == '<')
      skipTo = '>';
    else if (c == '&')
      skipTo = ';';
    else if (c.direction() == QChar::DirL)
      return false;
    else if (c.direction() == QChar::DirR || c.direction() == QChar::DirAL)
      return true;
  }
  // A text with no strong character, such as "42%", counts as left to right.
  return false;
}

QString Exam::Mark(const QString& html) {
  return Format::Mark(!RightToLeft(html));
}

QString Exam::Clock(qint64 seconds) {
  seconds = std::max<qint64>(seconds, 0);
  return QString("%1:%2:%3")
      .arg(seconds / 3600, 2, 10, QChar('0'))
      .arg(seconds % 3600 / 60, 2, 10, QChar('0'))
      .arg(seconds % 60, 2, 10, QChar('0'));
}

QString Exam::Countdown(qint64 s) {
  QString text;
  // Each test looks at the whole of s, not the remainder, so smaller units still appear when zero:
  // 86400 gives "1d/0:0:0".
  if (s >= 86400) text += QString("%1d/").arg(s / 86400);
  if (s >= 3600) text += QString("%1:").arg(s % 86400 / 3600);
  if (s >= 60) text += QString("%1:").arg(s % 3600 / 60);
  return text + QString::number(s % 60);
}

QVector<int> Exam::Placement(int n, QRandomGenerator& random) {
  // Rounds n up to an even number, at least 4: 3 options get 4 cells, 5 get 6.
  const int cells = std::max(4, (n + 1) / 2 * 2);
  QVector<int> position(cells);
  for (int i = 0; i < cells; ++i) position[i] = i;
  // The bound is i + 1 so that a cell may also stay where it is; without that some orders could
  // never come up.
  for (int i = cells - 1; i > 0; --i) std::swap(position[i], position[int(random.bounded(i + 1))]);
  return position;
}

QJsonObject Exam::Pass(const QJsonObject& progress, const QString& exam) {
  QJsonObject out = progress;
  if (Format::Passed(progress, exam)) return out;
  QJsonArray exams = progress.value("exams").toArray();
  exams.append(exam.toLower());
  out["exams"] = exams;
  return out;
}
