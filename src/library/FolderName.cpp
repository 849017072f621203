/*
 * Cleans a course name into one path component, then finds a free one: Unique calls Safe once and
 * from there on only varies a counter.
 */
#include "library/FolderName.h"

#include <QDir>
#include <QFileInfo>

namespace FolderName {

QString Safe(const QString& name) {
  QString out;
  out.reserve(qMin(name.size(), kMaxBytes));
  for (const QChar c : name) {
    // Separators of any system, and what a shell or a file manager reads specially.
    if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
        c == '>' || c == '|')
      out += ' ';
    else if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
             c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
      continue;
    else
      out += c;
    if (out.size() > 2 * kMaxBytes) break;
  }
  out = out.simplified();
  // The limit counts UTF-8 bytes while chop drops one UTF-16 unit, so the size is measured afresh
  // each round: 50 characters of three bytes make 150 and end as 40.
  while (out.toUtf8().size() > kMaxBytes) {
    out.chop(1);
    if (!out.isEmpty() && QChar(out.back()).isHighSurrogate()) out.chop(1);
  }
  // No hidden folder, no "." or "..".
  while (out.startsWith('.') || out.endsWith('.') || out.endsWith(' ') || out.startsWith(' '))
    out = out.startsWith('.') || out.startsWith(' ') ? out.mid(1) : out.left(out.size() - 1);
  return out.isEmpty() ? QStringLiteral("Course") : out;
}

QString Unique(const QDir& parent, const QString& name, const QSet<QString>& taken) {
  const QString base = Safe(name);
  QString candidate = base;
  for (int n = 2;; ++n) {
    if (!taken.contains(candidate.toLower()) && !QFileInfo::exists(parent.filePath(candidate)))
      return candidate;
    // The counter goes on base, not on the last candidate: a second clash gives "Algebra (3)", not
    // "Algebra (2) (3)".
    candidate = base + QString(" (%1)").arg(n);
  }
}

}  // namespace FolderName
