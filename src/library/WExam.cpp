/*
 * Adds the exam's rules, questions and check to the content row. The progress record is read once,
 * in the constructor; Marks only redraws from passed, so whoever changes that field has to call
 * Marks on this row and on those it gates.
 */
#include "WExam.h"

#include "library/Format.h"
#include "window/Icon.h"

#include <QHBoxLayout>
#include <QLabel>

WExam::WExam(int n, const QJsonObject& item, WSegment* segment, WExam* preq,
             const QJsonObject& progress)
    : WContent(n, item, segment, preq, preq, EXAM),
      passed(Format::Passed(progress, item.value("_id").toString())),
      questions(item.value("items").toArray()) {
  // Missing keys read as 0: without rules the exam is neither online nor a prerequisite and has no
  // limits.
  const QJsonObject exam = item.value("exam").toObject();
  prerequisite = exam.value("preq").toInt() != 0;
  online = exam.value("online").toInt() != 0;
  mark = exam.value("mark").toInt();
  minutes = exam.value("time").toInt();
  wait = exam.value("wait").toInt();
  count = questions.size();
  // Where a media row shows its check: before the time and the type icon.
  done = new QLabel;
  done->setObjectName("done");
  done->setPixmap(Icon::Icons.value("done"));
  done->setContentsMargins(4, 2, 0, 0);
  top->insertWidget(2, done);
  done->setVisible(passed);
}

void WExam::Marks() {
  WContent::Marks();
  done->setVisible(passed);
}
