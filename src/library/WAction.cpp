/*
 * Sets the text twice: on the action itself and in the label that draws it.
 */
#include "WAction.h"

#include <QLabel>

WAction::WAction(const QString& text, QObject* parent) : QWidgetAction(parent) {
  setText(text);
  setDefaultWidget(new QLabel(text));
}
