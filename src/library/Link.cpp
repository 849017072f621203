#include "Link.h"

#include "library/Format.h"

#include <QDesktopServices>
#include <QLabel>
#include <QUrl>

namespace Link {

bool Open(const QString& url) {
  const QUrl u(url);
  if (!u.isValid() || !Format::Linkable(u)) return false;
  return QDesktopServices::openUrl(u);
}

void Wire(QLabel* label) {
  // Never the label's own external opening: that hands every scheme to the system.
  label->setOpenExternalLinks(false);
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  QObject::connect(label, &QLabel::linkActivated, label, [](const QString& url) { Open(url); });
}

}  // namespace Link
