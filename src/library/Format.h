#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QVector>

// Reading of the course description documents (summary, item list, progress record): which
// items are shown, how they group and number, and how their texts and times are presented.
// Pure logic: no widgets.
namespace Format {

// One shown item of an item list, in display order.
struct Entry {
  QJsonObject item;
  int number = 0;    // content number across the whole course; 0 for a segment
  int segment = -1;  // index (in the entries) of the segment holding it, or -1 at the top level
  int preq = -1;     // index of the prerequisite exam that gates it, or -1
};

// Whether an item is shown at all: "stat" 0 hides it, and so does a media without hosts.
bool Visible(const QJsonObject& item);
// Walks the item list as the course view builds it: hidden items take no number, items of an
// unknown type take one but yield no entry, and a prerequisite exam gates everything after it
// up to and including the next one.
QVector<Entry> Layout(const QJsonArray& items);

// An identifier from its hexadecimal text (non-hex characters are dropped).
QByteArray Id(const QString& hex);
// The shown duration of an item in seconds (0: no time is shown).
int Seconds(const QJsonObject& item);
// "h:mm:ss" without a leading "0:" and its following "0"; empty for 24 hours or more.
QString Time(int seconds);

// The direction mark put in front of names and descriptions.
QString Mark(bool ltr);
// Whether an HTML description has any visible text.
bool HasText(const QString& html);
// Rich text from the service as a label may take it: unchanged when it names nothing to read
// (a picture, a background, a style sheet), since a label reads any local file it names;
// otherwise its text alone.
QString Inert(const QString& html);
// Rich-text labels of a content's, a segment's and a course's description (made inert).
QString ContentDesc(const QString& desc, bool ltr);
QString SegmentDesc(const QString& desc);
QString CourseDesc(const QString& desc, bool ltr);
// A text body whose "/img" references point into the course folder's image folder.
QString Images(const QString& text, const QString& dataDir);
// Whether a link of a description may be handed to the system: descriptions come from the
// network, so only web and mail links open, never local files or custom handlers.
bool Linkable(const QUrl& url);
// Whether the progress record lists the exam as passed, its identifier in any case.
bool Passed(const QJsonObject& progress, const QString& examId);

}  // namespace Format
