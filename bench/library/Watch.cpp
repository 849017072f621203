/*
 * Works as a three-stage filter in which the first of start, painted and answered still below zero
 * names the stage being waited for. Each stage returns before the next is tested, and every path
 * returns false, so no event is withheld from its receiver.
 */
#include "Watch.h"

#include "Since.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

void Watch::Arm(QObject* source, QEvent::Type kind, Shows accept) {
  from = source;
  type = kind;
  shows = std::move(accept);
  input = nullptr;
  start = -1;
  painted = -1;
  answered = -1;
}

void Watch::Arm(Shows accept) {
  Arm(nullptr, QEvent::None, std::move(accept));
  // Must follow the shared reset, which puts start back to -1.
  start = Since::Ms();
}

void Watch::ArmAtStart(Shows accept) {
  Arm(nullptr, QEvent::None, std::move(accept));
  start = 0;
}

bool Watch::eventFilter(QObject* o, QEvent* e) {
  if (!shows) return false;
  if (start < 0) {
    if (o == from && e->type() == type) start = Since::Ms();
    return false;
  }
  if (painted < 0) {
    if (e->type() != QEvent::Paint || !o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    // The filter runs ahead of the widget's own handler, so painted is taken just before drawing.
    if (!shows(w)) return false;
    painted = Since::Ms();
    // A pointer move without buttons over the painted widget: nothing the program does with it
    // changes what is shown.
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    input = new QMouseEvent(QEvent::MouseMove, at, w->mapToGlobal(at.toPoint()), Qt::NoButton,
                            Qt::NoButton, Qt::NoModifier);
    QCoreApplication::postEvent(w, input);
    return false;
  }
  // Matched by address, since real mouse moves pass here too.
  if (answered < 0 && e == input) {
    answered = Since::Ms();
    input = nullptr;
    shows = nullptr;
  }
  return false;
}
