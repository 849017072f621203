// The text and image views of the player area, alone and as the main window shows them.
#include "support/Desktop.h"
#include "support/Markup.h"
#include "support/TestEnv.h"
#include "exams/LImage.h"
#include "library/WText.h"
#include "window/BButton.h"
#include "window/MImage.h"
#include "window/MLoad.h"
#include "window/MText.h"
#include "window/WHead.h"
#include "window/WMain.h"
#include "window/Win.h"

#include <QApplication>
#include <QDesktopServices>
#include <QImage>
#include <QPainter>
#include <QScroller>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>

namespace {

// A picture of four coloured quadrants: red and blue channels tell left from right, green top
// from bottom.
QImage Quadrants(int side) {
  QImage image(side, side, QImage::Format_RGB32);
  const int half = side / 2;
  QPainter p(&image);
  p.fillRect(0, 0, half, half, QColor(255, 255, 0));
  p.fillRect(half, 0, half, half, QColor(0, 255, 255));
  p.fillRect(0, half, half, half, QColor(255, 0, 0));
  p.fillRect(half, half, half, half, QColor(0, 0, 255));
  return image;
}

QImage Plain(const QSize& size, const QColor& colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// The document's paragraphs after the title: their text with each picture as "#", and "|" in
// front of a centred one.
QStringList Paragraphs(const QTextDocument* doc) {
  QStringList out;
  for (QTextBlock b = doc->begin().next(); b.isValid(); b = b.next()) {
    QString text = b.text();
    text.replace(QChar::ObjectReplacementCharacter, '#');
    out << (b.blockFormat().alignment() & Qt::AlignHCenter ? "|" : "") + text;
  }
  return out;
}

}  // namespace

class TstViews : public QObject {
  Q_OBJECT

  TestEnv env;
  QTemporaryDir dir;
  std::unique_ptr<MText> text;
  std::unique_ptr<MImage> image;

  QString Path(const QString& name) const { return dir.filePath(name); }

private slots:
  void initTestCase() {
    Main::Frame(*qobject_cast<QApplication*>(qApp));
    QVERIFY(env.Open());
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath("data/a"));
    QVERIFY(Plain({900, 100}, Qt::darkGreen).save(Path("wide.png")));
    text = std::make_unique<MText>(nullptr);
    image = std::make_unique<MImage>(nullptr);
    image->folder = QDir(Path("data"));
  }

  void construction() {
    QCOMPARE(text->frameShape(), QFrame::NoFrame);
    QCOMPARE(text->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(text->contextMenuPolicy(), Qt::ActionsContextMenu);
    QVERIFY(text->actions().isEmpty());
    QVERIFY(!text->openLinks());
    QVERIFY(!text->openExternalLinks());
    QCOMPARE(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(QScroller::hasScroller(text->viewport()));
    QCOMPARE(text->document()->defaultStyleSheet(), QString("pre {white-space: normal}"));
    QCOMPARE(text->document()->documentMargin(), 20.0);
  }

  // A line break right before a pre block or a picture goes; any other stays.
  void breaks_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("replaced");
    QTest::addColumn<bool>("kept");
    QTest::newRow("before a picture") << "a<br/> <img src='x.png'>"
                                      << "a<img src='x.png'>" << false;
    QTest::newRow("before pre") << "a<br>\n<pre>b</pre>"
                                << "a<pre>b</pre>" << false;
    QTest::newRow("before text") << "a<br> b"
                                 << "a<br> b" << true;
    QTest::newRow("before a link") << "a<br><a href='x'>b</a>"
                                   << "a<br><a href='x'>b</a>" << true;
    QTest::newRow("upper case") << "a<BR><img src='x.png'>"
                                << "a<BR><img src='x.png'>" << true;
  }
  void breaks() {
    QFETCH(QString, body);
    QFETCH(QString, replaced);
    QFETCH(bool, kept);
    QCOMPARE(QString(body).replace(MText::br, "<\\1"), replaced);
    text->Show("T", body);
    QCOMPARE(text->document()->toRawText().contains(QChar::LineSeparator), kept);
  }

  // Pictures begin centred paragraphs; the text after one goes on in a normal paragraph, and
  // pictures in a row share theirs.
  void paragraphs_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("paragraphs");
    QTest::newRow("no picture") << "<p>a b</p>" << QStringList{"a b"};
    QTest::newRow("one picture") << "<p>a<img src='x.png'>b</p>" << QStringList{"a", "|#", "b"};
    QTest::newRow("two in a row") << "<p>a<img src='x.png'><img src='y.png'>b</p>"
                                  << QStringList{"a", "|##", "b"};
    QTest::newRow("a word between")
        << "<p>a<img src='x.png'>c<img src='y.png'>b</p>" << QStringList{"a", "|#", "c", "|#", "b"};
  }
  void paragraphs() {
    QFETCH(QString, body);
    QFETCH(QStringList, paragraphs);
    text->Show("T", body);
    QTextDocument* doc = text->document();
    QCOMPARE(doc->begin().text(), QString("T"));
    QVERIFY(doc->begin().blockFormat().alignment() & Qt::AlignHCenter);
    QCOMPARE(Paragraphs(doc), paragraphs);
    QCOMPARE(text->images.size(), body.count("<img"));
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
      const QTextBlockFormat f = b.blockFormat();
      if (b.text().startsWith(QChar::ObjectReplacementCharacter)) {
        QCOMPARE(f.topMargin(), 5.0);
        QCOMPARE(f.bottomMargin(), 10.0);
        QCOMPARE(f.alignment(), Qt::AlignCenter);
      } else {
        QCOMPARE(f.lineHeight(), 125.0);
        QCOMPARE(f.lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
      }
    }
  }

  // A content's name is shown as written.
  void plainTitle_data() { Markup::Rows(); }
  void plainTitle() {
    QFETCH(QString, name);
    Markup markup;
    text->Show(name, "<p>b</p>");
    QCOMPARE(text->document()->begin().text(), name);
    QVERIFY(text->images.isEmpty());
  }

  // Pictures shrink to the width less 42 pixels, never beyond their own width.
  void fitting_data() {
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("600") << QList<int>{600} << QList<int>{558};
    QTest::newRow("1000") << QList<int>{1000} << QList<int>{900};
    QTest::newRow("resized") << QList<int>{1000, 600, 800, 1200} << QList<int>{900, 558, 758, 900};
  }
  void fitting() {
    QFETCH(QList<int>, widths);
    QFETCH(QList<int>, shown);
    MText view(nullptr);
    view.folder = QDir(dir.path());
    view.resize(widths[0], 400);
    view.Show("T", "<p>a<img src='" + Path("wide.png") + "'>b</p>");
    QVERIFY(view.isVisible());
    for (int i = 0; i < widths.size(); ++i) {
      view.resize(widths[i], 400);
      QCOMPARE(view.width(), widths[i]);
      QCOMPARE(view.images.size(), 1);
      const QTextImageFormat f = view.images[0].charFormat().toImageFormat();
      QCOMPARE(f.width(), double(shown[i]));
      QCOMPARE(f.property(QTextFormat::UserProperty).toInt(), 900);
      QCOMPARE(f.property(QTextFormat::ImageQuality).toInt(), 100);
    }
  }

  // A body's pictures are read from the course's picture folder alone: another file, a file
  // address or a device named by the service is never read.
  void picturesOnlyFromTheFolder_data() {
    QTest::addColumn<QString>("src");
    QTest::addColumn<int>("natural");
    QTest::newRow("in the folder") << Path("data/in.png") << 900;
    // Measured as a missing picture is.
    QTest::newRow("beside it") << Path("wide.png") << -1;
    QTest::newRow("climbing out") << Path("data/../wide.png") << -1;
    QTest::newRow("file address") << "file://" + Path("data/in.png") << -1;
    QTest::newRow("device") << "/dev/zero" << -1;
    QTest::newRow("relative") << "in.png" << -1;
  }
  void picturesOnlyFromTheFolder() {
    QFETCH(QString, src);
    QFETCH(int, natural);
    if (!QFile::exists(Path("data/in.png"))) QVERIFY(QFile::copy(Path("wide.png"), Path("data/in.png")));
    MText view(nullptr);
    view.folder = QDir(Path("data"));
    view.resize(1000, 400);
    view.Show("T", "<p>a<img src='" + src + "'>b</p>");
    QCOMPARE(view.images.size(), 1);
    QCOMPARE(view.images[0].charFormat().property(QTextFormat::UserProperty).toInt(), natural);
    // What the view paints: the picture, or a blank point in its place.
    const QVariant shown = view.document()->resource(QTextDocument::ImageResource, QUrl(src));
    QCOMPARE(qvariant_cast<QPixmap>(shown).width(), natural > 0 ? natural : 1);
  }

  // A clicked link reaches the desktop only when it is a web or mail address, and nothing is
  // ever loaded into the view.
  void links_data() {
    QTest::addColumn<QString>("href");
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("https") << "https://example.com/a" << QStringList{"https://example.com/a"};
    QTest::newRow("mailto") << "mailto:a@example.com" << QStringList{"mailto:a@example.com"};
    QTest::newRow("file") << "file://" + Path("wide.png") << QStringList{};
    QTest::newRow("javascript") << "javascript:alert(1)" << QStringList{};
    QTest::newRow("relative") << "wide.png" << QStringList{};
  }
  void links() {
    QFETCH(QString, href);
    QFETCH(QStringList, opened);
    Opener opener;
    const QStringList schemes{"http", "https", "mailto", "file", "javascript"};
    for (const QString& s : schemes) QDesktopServices::setUrlHandler(s, &opener, "Open");
    MText view(nullptr);
    view.resize(600, 400);
    view.Show("T", "<p>see <a href='" + href + "'>the link here</a></p>");
    const QString before = view.toHtml();
    QTextCursor at = view.document()->find("link");
    QVERIFY(!at.isNull());
    at.setPosition(at.selectionStart() + 1);
    const QPoint point = view.cursorRect(at).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, point);
    for (const QString& s : schemes) QDesktopServices::unsetUrlHandler(s);
    QCOMPARE(opener.urls, opened);
    QVERIFY(view.source().isEmpty());
    QCOMPARE(view.toHtml(), before);
  }

  // On 1000 × 600 the backdrop lies at (-16, -200), 1016 × 1032, and the picture in the square
  // at (300, 100) with side 400.
  void geometry() {
    QVERIFY(Quadrants(1200).save(Path("data/q.png")));
    image->resize(1000, 600);
    image->Show("q.png");
    QVERIFY(image->isVisible());
    // Blurred from a copy no larger than the backdrop's bound: where the four quadrants meet,
    // their colours mix.
    QCOMPARE(image->backdrop.size(), QSize(MImage::Backdrop, MImage::Backdrop));
    const QColor mixed =
        image->backdrop.toImage().pixelColor(MImage::Backdrop / 2, MImage::Backdrop / 2);
    for (int c : {mixed.red(), mixed.green(), mixed.blue()})
      QVERIFY2(c > 40 && c < 215, qPrintable(QString::number(c)));

    const QImage shot = image->grab().toImage();
    QCOMPARE(shot.size(), QSize(1000, 600));
    // The picture, unblended, inside the square; its quadrants meet at (500, 300).
    const QList<QPair<QPoint, QColor>> inside{
        {{300, 100}, QColor(255, 255, 0)}, {{499, 299}, QColor(255, 255, 0)},
        {{500, 100}, QColor(0, 255, 255)}, {{699, 299}, QColor(0, 255, 255)},
        {{300, 300}, QColor(255, 0, 0)},   {{300, 499}, QColor(255, 0, 0)},
        {{500, 300}, QColor(0, 0, 255)},   {{699, 499}, QColor(0, 0, 255)}};
    for (const auto& [p, colour] : inside) QCOMPARE(shot.pixelColor(p), colour);
    // Just outside its edges, the backdrop at 0.8 opacity: never the picture's full colour.
    const QList<QPair<QPoint, QPoint>> edges{{{299, 150}, {300, 150}},
                                             {{700, 150}, {699, 150}},
                                             {{350, 99}, {350, 100}},
                                             {{350, 500}, {350, 499}}};
    for (const auto& [out, in] : edges) QVERIFY(shot.pixelColor(out) != shot.pixelColor(in));
    // The backdrop's middle column, x = -16 + 1016 / 2 = 492: red and blue change places there.
    int column = -1;
    for (int x = 1; x < 1000 && column < 0; ++x)
      if (shot.pixelColor(x, 50).red() <= shot.pixelColor(x, 50).blue()) column = x;
    QVERIFY2(qAbs(column - 492) <= 1, qPrintable(QString::number(column)));
    // Its middle row, y = -200 + 1032 / 2 = 316: green halfway between top and bottom.
    const int top = shot.pixelColor(150, 0).green(), bottom = shot.pixelColor(150, 599).green();
    int row = -1;
    for (int y = 1; y < 600 && row < 0; ++y)
      if (2 * shot.pixelColor(150, y).green() <= top + bottom) row = y;
    QVERIFY2(qAbs(row - 316) <= 1, qPrintable(QString::number(row)));
  }

  // A small file may declare an enormous picture: the cover, the text view and an exam's
  // picture refuse one above the bound, and decode the rest no larger than their view shows.
  // One bit per pixel keeps the fixtures themselves small in memory and on disk.
  void pictureBounds_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("cover");
    QTest::addColumn<QSize>("question");
    QTest::newRow("100 megapixels") << QSize(10000, 10000) << QSize() << QSize();
    QTest::newRow("25 megapixels and one row") << QSize(5000, 5001) << QSize() << QSize();
    QTest::newRow("24 megapixels") << QSize(6000, 4000) << QSize(2048, 1365) << QSize(1600, 1066);
    QTest::newRow("tall") << QSize(1000, 8000) << QSize(256, 2048) << QSize(200, 1600);
    QTest::newRow("small") << QSize(300, 200) << QSize(300, 200) << QSize(300, 200);
  }
  void pictureBounds() {
    QFETCH(QSize, size);
    QFETCH(QSize, cover);
    QFETCH(QSize, question);
    QImage mono(size, QImage::Format_Mono);
    mono.fill(1);
    QVERIFY(mono.save(Path("data/big.png")));

    image->Show("big.png");
    QCOMPARE(image->isVisible(), cover.isValid());
    if (cover.isValid()) {
      QCOMPARE(image->picture.size(), cover);
      QVERIFY(image->backdrop.width() <= MImage::Backdrop && image->backdrop.height() <= MImage::Backdrop);
    }

    LImage label(Path("data/big.png"));
    QCOMPARE(QSize(label.w, label.h), question.isValid() ? question : QSize(0, 0));
    QCOMPARE(label.pixmap(Qt::ReturnByValue).size(), question.isValid() ? question : QSize(0, 0));

    MText view(nullptr);
    view.folder = QDir(Path("data"));
    view.resize(1000, 400);
    view.Show("T", "<p>a<img src='" + Path("data/big.png") + "'>b</p>");
    QCOMPARE(view.images.size(), 1);
    const int natural = view.images[0].charFormat().property(QTextFormat::UserProperty).toInt();
    QCOMPARE(natural, cover.isValid() ? cover.width() : -1);
    const QVariant shown =
        view.document()->resource(QTextDocument::ImageResource, QUrl(Path("data/big.png")));
    QCOMPARE(qvariant_cast<QPixmap>(shown).size(), cover.isValid() ? cover : QSize(1, 1));
  }

  // Anything but a plain name of a picture in the folder hides the view, also after a picture
  // was shown; pictures elsewhere, which a path could reach, are never shown.
  void hides_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shown");
    QTest::newRow("plain name") << "c.png" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("missing") << "missing.png" << false;
    QTest::newRow("not a picture") << "text.png" << false;
    QTest::newRow("parent") << "../x.png" << false;
    QTest::newRow("absolute") << Path("x.png") << false;
    QTest::newRow("sub-folder") << "a/b.png" << false;
    QTest::newRow("backslash") << "a\\b.png" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("NUL") << QString("c.png") + QChar(0) << false;
  }
  void hides() {
    QFETCH(QString, name);
    QFETCH(bool, shown);
    const QImage red = Plain({40, 40}, Qt::red), blue = Plain({40, 40}, Qt::blue);
    QVERIFY(red.save(Path("data/c.png")));
    for (const char* p : {"x.png", "data/a/b.png", "data/a\\b.png"})
      QVERIFY(blue.save(Path(p), "PNG"));
    QFile bad(Path("data/text.png"));
    QVERIFY(bad.open(QIODevice::WriteOnly) && bad.write("not a picture") > 0);
    bad.close();
    QVERIFY(QFile::exists(Path("data/a\\b.png")));

    image->Show("q.png");
    QVERIFY(image->isVisible());
    image->Show(name);
    QCOMPARE(image->isVisible(), shown);
    if (shown) QCOMPARE(image->picture.toImage().pixelColor(0, 0), QColor(Qt::red));
  }

  // In the main window: a text content shows the text view with the side button and the bars;
  // a stop shows the course's cover, or nothing when the course has none.
  void window() {
    Win win;
    WMain* main = win.main;
    QVERIFY(main->image->isHidden() && main->text->isHidden());
    // Stacked above the video surface and below the loading overlay; the text view above that.
    const QObjectList order = main->children();
    QVERIFY(order.indexOf(main->image) < order.indexOf(main->load));
    QVERIFY(order.indexOf(main->load) < order.indexOf(main->text));
    QVERIFY(order.indexOf(main->text) < order.indexOf(main->side));
    QCOMPARE(main->text->size(), main->size());
    QCOMPARE(main->image->size(), main->size());

    QVERIFY(Plain({40, 40}, Qt::green).save(Path("data/cover.png")));
    main->image->folder = QDir(Path("data"));
    main->cover = "cover.png";
    main->image->Show(main->cover);
    QVERIFY(main->image->isVisible());

    QWidget rows;
    QJsonObject item{{"_id", "dddddddddddddddddddddddd"},
                     {"type", "txt"},
                     {"name", "Pictures"},
                     {"text", "<p>one<br> <img src='/img/cover.png'></p>"}};
    auto* row = new WText(1, item, nullptr, nullptr, QDir(dir.path()));
    row->setParent(&rows);
    win.Start(row);
    QCOMPARE(win.content, row);
    QVERIFY(main->text->isVisible());
    QVERIFY(main->image->isHidden());
    QVERIFY(main->side->isVisible());
    QVERIFY(main->head->isVisible());
    QCOMPARE(main->text->document()->begin().text(), QString("Pictures"));
    // The title and the lines after it start below the head bar and its window buttons.
    const QRect title = main->text->cursorRect(QTextCursor(main->text->document()));
    QVERIFY2(main->text->viewport()->mapTo(main, title.topLeft()).y() >
                 main->head->geometry().bottom(),
             qPrintable(QString::number(main->text->viewport()->mapTo(main, title.topLeft()).y())));
    QCOMPARE(main->text->images.size(), 1);
    QCOMPARE(main->text->images[0].charFormat().toImageFormat().name(), Path("data/cover.png"));

    win.Stop(false, false);
    QVERIFY(main->text->isHidden());
    QVERIFY(main->image->isVisible());
    QCOMPARE(main->image->picture.toImage().pixelColor(0, 0), QColor(Qt::green));

    main->cover.clear();
    win.Start(row);
    win.Stop(false, false);
    QVERIFY(main->image->isHidden());
    QVERIFY(main->text->isHidden());
  }

  void cleanupTestCase() {
    text.reset();
    image.reset();
  }
};

QTEST_MAIN(TstViews)
#include "tst_views.moc"
