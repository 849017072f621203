#pragma once

#include "library/WContent.h"

#include <QJsonArray>

// An exam content: its rules and questions, and whether it has been passed.
class WExam : public WContent {
  Q_OBJECT

public:
  // progress is the enrolment's progress record; an exam it lists starts out passed.
  WExam(int n, const QJsonObject& item, WSegment* segment, WExam* preq,
        const QJsonObject& progress);

  void Marks() override;
  bool Passed() const override { return passed; }

  bool passed;
  // Later contents, up to and including the next such exam, wait until this one is passed.
  bool prerequisite;
  bool online;
  bool running = false;
  // Pass mark in percent; time allowed and waiting time after a failure in minutes (0: none).
  int mark;
  int minutes;
  int wait;
  int count;
  QJsonArray questions;
  // The check of a passed exam.
  QLabel* done;
};
