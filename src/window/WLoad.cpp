/*
 * Progress arrives through Show, which starts or stops a looping animation; each animation tick
 * stores its value and requests a repaint. Painting derives the arc from that value and the text
 * from the stored progress, so the ring keeps moving between progress reports.
 */
#include "WLoad.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

WLoad::WLoad(QWidget* parent, int diameter, int lineWidth, int textSize, QColor* colour)
    : QWidget(parent),
      diameter(diameter),
      lineWidth(lineWidth),
      textSize(textSize),
      anim(new QVariantAnimation(this)),
      colour(colour) {
  hide();
  // The pen straddles the circle, so half of lineWidth falls outside diameter on each side.
  const int side = diameter + lineWidth + 2;
  setFixedSize(side, side);
  area = new QRect(0, 0, side, side);
  anim->setStartValue(0.0);
  anim->setEndValue(2.0);
  anim->setDuration(2000);
  anim->setLoopCount(-1);
  connect(anim, &QVariantAnimation::valueChanged, this, &WLoad::Animate);
}

WLoad::~WLoad() { delete area; }

void WLoad::Show(double p) {
  progress = p;
  if (p >= 1) {
    anim->stop();
    hide();
    return;
  }
  // Starting only from Stopped lets repeated reports leave the turn undisturbed. A NaN progress
  // also gets here, and paints no text.
  if (anim->state() == QAbstractAnimation::Stopped) anim->start();
  Centre();
  show();
  update(*area);
}

void WLoad::Animate(const QVariant& v) {
  value = v.toDouble();
  Centre();
  update(*area);
}

void WLoad::Centre() {
  area->moveTo((width() - 1) / 2 - (area->width() - 1) / 2,
               (height() - 1) / 2 - (area->height() - 1) / 2);
}

void WLoad::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(*colour, lineWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
  const int t = anim->currentTime();
  // Start angle and length in degrees: value 0 gives 0 and 45, 1 gives 225 and 315, 2 gives 720
  // and 45. Both formulas agree at 1, so the arc doesn't jump there.
  const double a = value <= 1 ? 225 * value : 495 * value - 270;
  const double s = value <= 1 ? 45 + 270 * value : 585 - 270 * value;
  // drawArc counts sixteenths of a degree, and negative angles run clockwise.
  p.drawArc(QRect((width() - diameter) / 2, (height() - diameter) / 2, diameter, diameter),
            -(int(a * 16) + t / 2), -int(s * 16));
  // The small rings (buttons, download rows) have no room for text and ask for none.
  if (progress > 0 && textSize > 0) {
    p.setPen(QPen(QColor("#FFF"), lineWidth));
    QFont f = p.font();
    f.setPixelSize(textSize);
    f.setWeight(QFont::Bold);
    p.setFont(f);
    p.drawText(rect(), Qt::AlignCenter, QString("%1%").arg(std::lround(progress * 100)));
  }
}
