// orvane-icon SVG SIZE OUT: renders the application icon to a square PNG for the desktop's
// icon theme, which wants fixed sizes beside the scalable file.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  bool ok = false;
  const int size = args.value(2).toInt(&ok);
  if (args.size() != 4 || !ok || size < 1 || size > 1024) {
    std::fputs("usage: orvane-icon SVG SIZE OUT.png\n", stderr);
    return 2;
  }
  QSvgRenderer svg(args[1]);
  if (!svg.isValid()) {
    std::fprintf(stderr, "orvane-icon: cannot read %s\n", qPrintable(args[1]));
    return 1;
  }
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  svg.render(&painter);
  painter.end();
  return image.save(args[3], "PNG") ? 0 : 1;
}
