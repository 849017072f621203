#include "WExam.h"

#include "library/Format.h"

WExam::WExam(int n, const QJsonObject& item, WSegment* segment, WExam* preq,
             const QJsonObject& progress)
    : WContent(n, item, segment, preq, EXAM),
      passed(Format::Passed(progress, item.value("_id").toString())),
      questions(item.value("items").toArray()) {
  const QJsonObject exam = item.value("exam").toObject();
  prerequisite = exam.value("preq").toInt() != 0;
  online = exam.value("online").toInt() != 0;
  mark = exam.value("mark").toInt();
  minutes = exam.value("time").toInt();
  wait = exam.value("wait").toInt();
  count = questions.size();
}
