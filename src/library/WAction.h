#pragma once

#include <QWidgetAction>

// A menu entry shown as a label, so entries take the labels' styling of the application style
// sheet.
class WAction : public QWidgetAction {
  Q_OBJECT

public:
  WAction(const QString& text, QObject* parent);
};
