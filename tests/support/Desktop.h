#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <functional>

// Stands in for the desktop: records what it would have been asked to open
// (QDesktopServices::setUrlHandler(scheme, &opener, "Open")).
class Opener : public QObject {
  Q_OBJECT

public:
  QStringList urls;

public slots:
  void Open(const QUrl& url) { urls << url.toString(); }
};

// Opens a menu through open and returns its entries; with pick, triggers that entry after the
// menu closed.
inline QStringList Menu(const std::function<void()>& open, const QString& pick = {}) {
  QStringList texts;
  bool shown = false;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    shown = true;
    QAction* chosen = nullptr;
    for (QAction* a : menu->actions()) {
      texts << a->text();
      if (a->text() == pick) chosen = a;
    }
    menu->close();
    if (chosen) chosen->trigger();
  });
  open();
  QCoreApplication::processEvents();
  if (!shown) QCoreApplication::processEvents();
  return texts;
}
