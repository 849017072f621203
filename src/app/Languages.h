#pragma once

#include <QString>

// The interface languages: the start-up's first-run choice and the settings page offer the same.
namespace Languages {

// The languages a user may choose, in order.
inline const QString kList = QStringLiteral("English&Farsi");
// The build's preferred language; when empty, the system's language takes its place.
inline const QString kDefault = QStringLiteral("fa");

// A language of kList as its own speakers write its name ("فارسی" for Farsi); another name as
// it is.
QString Endonym(const QString& language);

}  // namespace Languages
