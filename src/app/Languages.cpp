#include "app/Languages.h"

namespace Languages {

QString Endonym(const QString& language) {
  // Before any catalogue is chosen, so not translated: each name is the same in every language.
  if (language == QLatin1String("Farsi")) return QStringLiteral("فارسی");
  return language;
}

}  // namespace Languages
