#pragma once

#include <QString>

// A name from the network as a tool tip. Tool tips take text that looks like markup as rich
// text, so an "<img src=…>" in a name would read a local file; escaped inside a span of its
// own, the tip is rich text that shows the name as written.
inline QString Tip(const QString& text) {
  return text.isEmpty() ? text : "<span>" + text.toHtmlEscaped() + "</span>";
}
