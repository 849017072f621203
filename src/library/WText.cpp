/*
 * Holds a text content's title and body, with the body's picture references resolved against the
 * course's data folder once, at construction.
 */
#include "WText.h"

#include "library/Format.h"
#include "library/WExam.h"

WText::WText(int n, const QJsonObject& item, WSegment* segment, WExam* preq, const QDir& folder)
    : WContent(n, item, segment, preq, preq, TEXT),
      name(item.value("name").toString()),
      text(Format::Images(item.value("text").toString(), folder.absoluteFilePath("data"))) {}
