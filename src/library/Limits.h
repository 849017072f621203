#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// What a course description from the service may hold before anything is built from it: the
// type of every key the player reads, identifiers of 24 hex digits, and bounds on counts,
// lengths and depth. The bounds are far above any real course (the demo course has 7 items,
// a long real one a few hundred) and far below what would make the window slow or large.
// Absent and null keys read as their defaults, and unknown keys are ignored, but they count
// against the depth. Pure logic: no widgets.
namespace Limits {

constexpr int kItems = 10000;        // entries of the item list
constexpr int kSegments = 1000;      // of them segments
constexpr int kChildren = 1000;      // chapters or questions of one item
constexpr int kOptions = 50;         // answers of one question
constexpr int kImages = 500;         // "imgs" of one item
constexpr int kPictures = 2000;      // different picture names of a course fetched, all items
constexpr int kName = 1000;          // characters of a name or a picture's file name
constexpr int kDesc = 100000;        // characters of a description, a question or an answer
constexpr int kText = 4 << 20;       // characters of a text body
constexpr int kDepth = 12;           // levels of arrays and objects within one item
constexpr int kAnswer = 32 << 20;    // bytes of a whole synchronisation answer
// The largest course image taken (16 MiB): pictures of a page's width are far smaller, and a
// body is neither held nor written beyond it.
constexpr qint64 kImage = 16 << 20;

// Empty when the summary and the item list keep within the bounds; otherwise why not, in the
// user's language.
QString Check(const QJsonObject& info, const QJsonArray& items);
// The message of the error overlay for a refused description, around Check's reason.
QString Refused(const QString& why);

}  // namespace Limits
