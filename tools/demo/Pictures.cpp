/*
 * Draws the pictures in memory with QPainter and returns them as PNG bytes. Each public function
 * takes a white canvas, paints on it, ends the painter and hands the image to Png.
 */
#include "Pictures.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace Pictures {

namespace {

QByteArray Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The result of save is not looked at here; a null image leaves bytes empty, and the caller can
  // test for that.
  image.save(&buffer, "PNG");
  return bytes;
}

QImage Canvas(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  // A new QImage has undefined pixels, so it must be filled before anything is drawn.
  image.fill(Qt::white);
  return image;
}

QFont Font(int pixels, bool bold) {
  QFont font("DejaVu Sans");
  // Pixels rather than points keep the text in proportion to the fixed layouts, whatever the
  // screen resolution.
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

}  // namespace

QByteArray Cover(const QString& title, const QString& line, const QColor& colour) {
  QImage image = Canvas(480, 480);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fill(0, 0, 480, 480);
  fill.setColorAt(0, colour.lighter(130));
  fill.setColorAt(1, colour.darker(160));
  p.fillRect(image.rect(), fill);
  // A few soft rings, so that covers differ by more than their colour.
  p.setPen(QPen(QColor(255, 255, 255, 40), 18));
  // Five rings with radii from 60 to 300 around a point at the upper right; the parts beyond the
  // canvas are cut off.
  for (int r = 60; r <= 300; r += 60) p.drawEllipse(QPoint(380, 100), r, r);
  p.setPen(Qt::white);
  p.setFont(Font(44, true));
  p.drawText(QRect(40, 230, 400, 60), Qt::AlignLeft | Qt::AlignVCenter, title);
  p.fillRect(40, 295, 120, 4, Qt::white);
  p.setFont(Font(22, false));
  p.drawText(QRect(40, 310, 400, 70), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, line);
  p.end();
  return Png(image);
}

QByteArray Boxes(const QStringList& labels, const QColor& colour) {
  const int box = 150, gap = 50, margin = 20;
  const int count = int(labels.size());
  // Three labels give 40 + 450 + 100 = 590 pixels. An empty list gives -10, hence a null image and
  // empty bytes.
  QImage image = Canvas(2 * margin + count * box + (count - 1) * gap, 140);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setFont(Font(18, true));
  for (int i = 0; i < count; ++i) {
    const QRect r(margin + i * (box + gap), 35, box, 70);
    // Set again for each box, since the arrow drawn in the previous round leaves its own pen
    // behind.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(r, 10, 10);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, labels[i]);
    if (i + 1 == count) continue;
    // Keeps the arrow clear of both boxes. For the first box right() is 169, so the line runs from
    // 177 to 211 and the next box starts at 220.
    const int y = r.center().y(), x0 = r.right() + 8, x1 = r.right() + gap - 8;
    p.setPen(QPen(QColor("#555"), 3));
    p.drawLine(x0, y, x1, y);
    QPainterPath head;
    head.moveTo(x1, y);
    head.lineTo(x1 - 10, y - 7);
    head.lineTo(x1 - 10, y + 7);
    head.closeSubpath();
    p.fillPath(head, QColor("#555"));
  }
  p.end();
  return Png(image);
}

QByteArray Circle() {
  QImage image = Canvas(320, 200);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor("#333"), 4));
  p.setBrush(QColor("#2a9d8f"));
  // The quiz counts "A circle" as the right answer, so the figure and that question must change
  // together.
  p.drawEllipse(QPoint(160, 100), 70, 70);
  p.end();
  return Png(image);
}

}  // namespace Pictures
