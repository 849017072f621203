#pragma once

#include <QDir>
#include <QList>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextFragment>

// The text view of the player area: a text content's centred title and rich-text body, its
// pictures set in centred paragraphs of their own and shrunk to the view's width, never
// enlarged. Bodies come from the service, so a clicked link opens only when it is a web or mail
// address, and never inside the view.
class MText : public QTextBrowser {
  Q_OBJECT

public:
  explicit MText(QWidget* parent);

  // Shows title and body (its picture references already paths) and fits the pictures.
  void Show(const QString& title, const QString& body);
  // Fits the pictures to the width; with no event, right after a text is shown.
  void resizeEvent(QResizeEvent* e) override;

  // The largest side a body's picture is decoded at.
  static constexpr int Box = 2048;

  // A line break right before a pre block or a picture, which would open it with an empty line.
  static const QRegularExpression br;

  // The fragments of the document that are pictures, in document order.
  QList<QTextFragment> images;
  // The open course's picture folder: the only place a body's pictures are read from.
  QDir folder;

protected:
  // A body names its pictures by their paths in the folder; anything else it names (another
  // file, a device, a style sheet, a page) is never read.
  QVariant loadResource(int type, const QUrl& name) override;

private:
  // The bytes of a picture of the folder; empty for any other address.
  QByteArray Picture(const QUrl& name) const;
};
