#pragma once

#include <QRect>
#include <QVariant>
#include <QWidget>

class QVariantAnimation;

// The animated progress ring: an arc that grows and shrinks while the figure turns, with the
// progress in percent in its middle once there is any.
class WLoad : public QWidget {
  Q_OBJECT

public:
  // colour belongs to the caller and must outlive the ring.
  WLoad(QWidget* parent, int diameter, int lineWidth, int textSize, QColor* colour);
  ~WLoad() override;

  // Shows the ring at progress (0 to 1); 1 or more stops and hides it.
  void Show(double progress);
  void Animate(const QVariant& value);

  int diameter;
  int lineWidth;
  int textSize;
  double progress = 0;
  double value = 0;
  QVariantAnimation* anim;
  QColor* colour;
  QRect* area;

protected:
  void paintEvent(QPaintEvent* e) override;

private:
  void Centre();
};
