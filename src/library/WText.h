#pragma once

#include "library/WContent.h"

#include <QDir>

// A text content ("txt") or a downloadable-files page ("dls"), shown by the text view.
class WText : public WContent {
  Q_OBJECT

public:
  WText(int n, const QJsonObject& item, WSegment* segment, WExam* preq, const QDir& folder);

  // The title the text view shows above the body.
  QString name;
  // The body, its "/img" pictures pointing into the course's image folder.
  QString text;
};
