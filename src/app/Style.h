#pragma once

#include <QString>

namespace Style {

// The one application style sheet; widgets elsewhere add object names and small local sheets.
QString Sheet();

}  // namespace Style
