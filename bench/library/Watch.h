#pragma once

#include <QEvent>
#include <QObject>

#include <functional>

class QWidget;

// Times one thing the user waits for, as an application-wide event filter: from a start (an
// event of a given type reaching a given object, or the moment of arming) to the first paint
// of a widget that shows the result, and on to the handling of an input event posted at that
// paint. The posted event waits behind the rest of that paint pass, so its handling marks both
// the picture handed to the display whole and the program free to answer the user.
// All times are Since::Ms(). GUI thread.
class Watch : public QObject {
public:
  // Which widgets show the result.
  using Shows = std::function<bool(const QWidget*)>;

  // Arms for the next measurement, which ends at a paint of a widget that shows accepts. It
  // starts when an event of type reaches from, now, or at the process start (0).
  void Arm(QObject* from, QEvent::Type type, Shows shows);
  void Arm(Shows shows);
  void ArmAtStart(Shows shows);
  // Whether the posted input event has been handled since the last Arm.
  bool Done() const { return answered >= 0; }

  double start = -1;
  double painted = -1;
  double answered = -1;

protected:
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  QObject* from = nullptr;
  QEvent::Type type = QEvent::None;
  Shows shows;
  QEvent* input = nullptr;
};
