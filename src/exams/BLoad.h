#pragma once

#include <QColor>
#include <QFrame>

class QLabel;
class WLoad;

// The exam view's button: a text with a small progress ring that turns while the button is
// busy, when clicks are ignored.
class BLoad : public QFrame {
  Q_OBJECT

public:
  explicit BLoad(const QString& text);

  // Shows the ring and ignores clicks (true), or hides it and takes them again (false).
  void Busy(bool on);

  bool busy = false;
  QLabel* label;
  WLoad* ring;

signals:
  void Clicked();

protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
  // Space and Return press it as a click does.
  void keyPressEvent(QKeyEvent* e) override;

private:
  QColor colour{"#FFF"};
};
