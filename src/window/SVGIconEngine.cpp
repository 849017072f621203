/*
 * Keeps the SVG source and parses it again at each paint, so the drawing is made for the size
 * asked; mode and state do not change it.
 */
#include "SVGIconEngine.h"

#include <QPainter>
#include <QSvgRenderer>

SVGIconEngine::SVGIconEngine(const QByteArray& svg) : svg(svg) {}

void SVGIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) {
  QSvgRenderer(svg).render(painter, QRectF(rect));
}

QPixmap SVGIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
  QImage img(size, QImage::Format_ARGB32);
  // A new QImage is uninitialised; zero makes it fully transparent.
  img.fill(0);
  QPixmap pm = QPixmap::fromImage(img, Qt::NoFormatConversion);
  QPainter p(&pm);
  paint(&p, QRect(0, 0, size.width(), size.height()), mode, state);
  return pm;
}

QIconEngine* SVGIconEngine::clone() const { return new SVGIconEngine(svg); }
