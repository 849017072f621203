#pragma once

#include "app/WDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

// The message dialog a test is looking at: the one open now, what it says and which buttons it
// offers, and a press on one of them.
namespace Dialogs {

inline WDialog* Open() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<WDialog*>(w); d && d->isVisible()) return d;
  return nullptr;
}

// The message as the label holds it, "<div>" and all.
inline QString Message(WDialog* d) {
  auto* label = d ? qobject_cast<QLabel*>(d->body) : nullptr;
  return label ? label->text() : QString();
}

inline QStringList Buttons(WDialog* d) {
  QStringList texts;
  if (d)
    for (QPushButton* b : d->findChildren<QPushButton*>()) texts << b->text();
  return texts;
}

// Whether d had a button with that text to press.
inline bool Press(WDialog* d, const QString& text) {
  if (d)
    for (QPushButton* b : d->findChildren<QPushButton*>())
      if (b->text() == text) {
        b->click();
        return true;
      }
  return false;
}

}  // namespace Dialogs
