#pragma once

#include <QPalette>
#include <QString>

namespace Style {

// The one application style sheet; widgets elsewhere add object names and small local sheets.
QString Sheet();
// The palette of every text field (QLineEdit), from the application's: what the style sheet
// cannot say. Typed text is white and the placeholder grey; a sheet rule that set a field's
// "color" would give both that one colour, and a filled field would look empty.
QPalette Field(QPalette pal);

}  // namespace Style
