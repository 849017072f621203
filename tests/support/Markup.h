#pragma once

#include <QColor>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

// Names with markup, as a service could send them. Shown as rich text, "<b>x</b>" would be one
// bold letter and "<img src=p.png>" a picture read from the disk: Markup puts a 300-pixel
// square there, in a working folder of its own, while it lives.
class Markup {
public:
  Markup() : before(QDir::currentPath()) {
    QImage square(300, 300, QImage::Format_RGB32);
    square.fill(Qt::red);
    square.save(dir.filePath("p.png"));
    QDir::setCurrent(dir.path());
  }
  ~Markup() { QDir::setCurrent(before); }

  static QStringList Names() { return {"<b>x</b>", "<img src=p.png>"}; }
  // The rows of a test table with one column, "name", a row per name.
  static void Rows() {
    QTest::addColumn<QString>("name");
    for (const QString& name : Names()) QTest::newRow(qPrintable(name)) << name;
  }

  // The words a tool tip shows for its text, read as Qt reads it: rich text when it looks
  // like markup, else plain.
  static QString Shown(const QString& tip) {
    if (!Qt::mightBeRichText(tip)) return tip;
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText();
  }

  // Whether label shows its text as written: on one line, at least as wide as the text.
  static bool Literal(QLabel* label) {
    label->ensurePolished();
    const QFontMetrics fm = label->fontMetrics();
    const QSize hint = label->sizeHint();
    return hint.height() < 2 * fm.height() && hint.width() >= fm.horizontalAdvance(label->text());
  }

private:
  QTemporaryDir dir;
  QString before;
};
