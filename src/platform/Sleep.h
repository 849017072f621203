#pragma once

#include <QObject>

// Keeps the display from sleeping: on macOS a power assertion, on Linux an inhibition of the
// desktop's screen saver over the session bus, elsewhere nothing. At most one hold at a time; a
// hold that cannot be taken leaves none, and the display may then sleep.
class Sleep : public QObject {
  Q_OBJECT

public:
  explicit Sleep(QObject* parent = nullptr);
  ~Sleep() override;

  // true takes a hold unless one is held or asked for; false gives up the one held.
  void Hold(bool on);
  // A hold is in place (on Linux: the screen saver has granted it).
  bool Held() const { return held; }

private:
  void Release();

  bool held = false;
  // Linux: an inhibition is asked for and not yet answered; wanted says whether it is still
  // wanted when the answer comes.
  bool asking = false;
  bool wanted = false;
  // The assertion's or the inhibition's number.
  quint32 cookie = 0;
};
