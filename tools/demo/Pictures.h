#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

// The demo course's pictures, drawn here so that the demo needs no image files. Each function
// returns a PNG file's bytes. Text needs a QGuiApplication (fonts).
namespace Pictures {

// A cover: a coloured card with a title and a line under it, 480 x 480 (the image view shows
// covers square).
QByteArray Cover(const QString& title, const QString& line, const QColor& colour);
// A row of labelled boxes joined by arrows, for the text content's diagrams.
QByteArray Boxes(const QStringList& labels, const QColor& colour);
// A plain figure for the quiz: a filled circle.
QByteArray Circle();

}  // namespace Pictures
