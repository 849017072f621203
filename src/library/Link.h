#pragma once

#include <QString>

class QLabel;

// Links inside course descriptions. The descriptions come from the network, so a link reaches
// the system's URL handler only when it is a web or mail address (Format::Linkable).
namespace Link {

// Opens url in the system browser when it may be opened; returns whether it was handed on.
bool Open(const QString& url);
// Makes label's links clickable, opening them through Open.
void Wire(QLabel* label);

}  // namespace Link
