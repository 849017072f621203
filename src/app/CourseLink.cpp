#include "app/CourseLink.h"

#include "service/Enrol.h"

#include <QStringList>
#include <QUrl>

namespace CourseLink {

QString Code(const QString& text) {
  if (text.size() > 4 * Enrol::kMaxCode) return {};
  const QString prefix = kScheme + ':';
  if (!text.startsWith(prefix, Qt::CaseInsensitive)) return {};
  QString rest = text.mid(prefix.size());
  // Browsers and desktops hand over "orvane://CODE" as readily as "orvane:CODE"; a trailing
  // slash is theirs too.
  if (rest.startsWith("//")) rest = rest.mid(2);
  if (rest.endsWith('/')) rest.chop(1);
  const QString code = QUrl::fromPercentEncoding(rest.toUtf8()).trimmed();
  return Enrol::Valid(code) ? code : QString();
}

QString Find(const QStringList& args) {
  for (int i = 1; i < args.size(); ++i)
    if (!Code(args[i]).isEmpty()) return args[i];
  return {};
}

}  // namespace CourseLink
