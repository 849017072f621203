#include "MText.h"

#include "library/CourseFolder.h"
#include "library/Limits.h"
#include "library/Link.h"
#include "window/PictureReader.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QScrollBar>
#include <QScroller>
#include <QScrollerProperties>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

const QRegularExpression MText::br("<br/?>\\s*<(pre|img)");

MText::MText(QWidget* parent) : QTextBrowser(parent) {
  setFrameShape(QFrame::NoFrame);
  setLayoutDirection(Qt::RightToLeft);
  // The actions policy without actions: no context menu at all.
  setContextMenuPolicy(Qt::ActionsContextMenu);
  // Never the browser's own opening: it would load relative and file: links into the view and
  // hand every other scheme to the desktop.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  connect(this, &QTextBrowser::anchorClicked, this,
          [](const QUrl& url) { Link::Open(url.toString()); });
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);
  QScrollerProperties kinetic = QScroller::scroller(viewport())->scrollerProperties();
  kinetic.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                          QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
  kinetic.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                          QVariant::fromValue(QScrollerProperties::OvershootWhenScrollable));
  QScroller::scroller(viewport())->setScrollerProperties(kinetic);
  document()->setDefaultStyleSheet("pre {white-space: normal}");
  document()->setDocumentMargin(20);
  // Fitting the pictures edits the document on every resize; nothing is ever undone.
  document()->setUndoRedoEnabled(false);
}

void MText::Show(const QString& title, const QString& body) {
  images.clear();
  // The title is a content's name from the service: shown as written, never as markup.
  setHtml("<h2 style='text-align: center;'>" + title.toHtmlEscaped() + "</h2>" +
          QString(body).replace(br, "<\\1"));

  QTextDocument* doc = document();
  for (QTextBlock b = doc->begin(); b != doc->end(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isImageFormat()) images.append(it.fragment());

  QTextBlockFormat normal;
  normal.setLineHeight(125, QTextBlockFormat::ProportionalHeight);
  QTextCursor cursor(doc);
  cursor.select(QTextCursor::Document);
  cursor.mergeBlockFormat(normal);

  QTextBlockFormat picture;
  picture.setTopMargin(5);
  picture.setBottomMargin(10);
  picture.setAlignment(Qt::AlignCenter);
  // Pictures in a row share one paragraph: only the first of them begins it.
  auto adjacent = [this](int i) {
    return i + 1 < images.size() && images[i + 1].position() == images[i].position() + 1;
  };
  for (int i = 0; i < images.size(); ++i) {
    if (i == 0 || !adjacent(i - 1)) {
      cursor.setPosition(images[i].position());
      cursor.insertBlock(picture);
    }
    if (adjacent(i)) continue;
    cursor.setPosition(images[i].position() + 1);
    cursor.insertBlock(normal);
  }

  show();
  resizeEvent(nullptr);
}

void MText::resizeEvent(QResizeEvent* e) {
  const int available = width() - 42;
  for (const QTextFragment& f : images) {
    QTextImageFormat format = f.charFormat().toImageFormat();
    int natural = format.property(QTextFormat::UserProperty).toInt();
    if (!natural) {
      QByteArray bytes = Picture(QUrl(format.name()));
      QBuffer buffer(&bytes);
      // A picture that is refused or unreadable is -1 wide: shown as nothing, and not measured
      // again.
      natural = PictureReader::Size(&buffer, QSize(Box, Box)).width();
      format.setProperty(QTextFormat::UserProperty, natural);
    }
    format.setProperty(QTextFormat::ImageQuality, 100);
    format.setWidth(double(qMin(available, natural)));
    QTextCursor cursor(document());
    cursor.setPosition(f.position());
    cursor.setPosition(f.position() + 1, QTextCursor::KeepAnchor);
    cursor.setCharFormat(format);
  }
  if (e) QTextBrowser::resizeEvent(e);
}

QVariant MText::loadResource(int type, const QUrl& name) {
  // Never an empty answer: the document would then read the address itself, and the picture
  // handler after it.
  if (type != QTextDocument::ImageResource) return QByteArray("");
  // Decoded here, at most at the size the view can show, rather than by the document from the
  // bytes at whatever size the picture declares.
  QByteArray bytes = Picture(name);
  QBuffer buffer(&bytes);
  const QImage image = PictureReader::Read(&buffer, QSize(Box, Box));
  if (!image.isNull()) return image;
  QImage none(1, 1, QImage::Format_ARGB32);
  none.fill(Qt::transparent);
  return none;
}

QByteArray MText::Picture(const QUrl& name) const {
  // Only the plain paths the "/img" replacement makes: no scheme, no query, no way out.
  if (!name.scheme().isEmpty() || name.hasQuery() || !folder.isAbsolute()) return {};
  const QFileInfo file(name.path());
  if (!CourseFolder::PlainName(file.fileName()) ||
      QDir::cleanPath(file.absolutePath()) != QDir::cleanPath(folder.absolutePath()) ||
      !file.isFile() || file.size() > Limits::kImage)
    return {};
  QFile f(file.filePath());
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.read(Limits::kImage);
}
