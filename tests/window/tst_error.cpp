// The error overlay: every code's message, icon, buttons and help link, the help addresses in
// both languages, plain text, and the views that hide it in the player view.
#include "support/Desktop.h"
#include "support/Markup.h"
#include "support/TestEnv.h"
#include "window/BButton.h"
#include "window/MError.h"
#include "window/MLoad.h"
#include "window/WFoot.h"
#include "window/WMain.h"
#include "window/Win.h"

#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include <memory>

namespace {

// Shows numbered errors in the overlay and compares what its widgets then hold: message, icon
// pixels, button mask, link text and the address a click opens. One overlay lives on a shared host
// widget and is remade before each test row, so neither its language nor its last display carries
// over. The tables feed Show with a code, a sub-code and a text. Link clicks are caught by a
// temporary handler for https, which is why no browser is needed. The player view test builds a
// whole window of its own instead of using the shared overlay.
const QString kHelp = QStringLiteral("https://" ORVANE_SITE_HOST "/%1/player/help/%2");

// The icon as the overlay renders it from its resource.
QImage Icon(const QString& name) {
  // Rendered at 80 by 80 so that it can be compared pixel for pixel with the overlay's own pixmap;
  // another size here would make the images differ.
  return QIcon(":/img/" + name).pixmap(80, 80).toImage();
}

}  // namespace

class TstError : public QObject {
  Q_OBJECT

  TestEnv env;
  // Stays a member because an installed translator has to live as long as its texts are in use.
  QTranslator translator;
  QWidget host;
  // A child of host, yet deleted by hand in Language and cleanupTestCase. Deleting a child takes
  // it off its parent's list, so host does not delete it again.
  MError* error = nullptr;

  // Which buttons show, as MError's bits.
  int Buttons() const {
    // isVisibleTo asks whether the button would show if the overlay did, so the mask can be read
    // while the overlay itself is hidden, as zeroHides does. Retry and redownload together give
    // RETRY | REDOWNLOAD.
    return (error->retry->isVisibleTo(error) ? MError::RETRY : 0) |
           (error->redownload->isVisibleTo(error) ? MError::REDOWNLOAD : 0) |
           (error->toExam->isVisibleTo(error) ? MError::EXAM : 0);
  }
  // The link's text, empty when it is hidden.
  QString Link() const { return error->link->isVisibleTo(error) ? error->link->text() : QString(); }

  // Installs the catalogue of language and makes the overlay anew, with its texts in it.
  void Language(const QString& language) {
    // The old catalogue comes out before the same translator object is used again. On the first
    // call nothing is installed and this does nothing.
    QCoreApplication::removeTranslator(&translator);
    // Set before Translate, which is passed only the translator and not the language.
    CONFS->plang = language;
    Main::Translate(translator);
    // On the first call the pointer is null, and deleting null is harmless.
    delete error;
    error = new MError(&host);
  }

private slots:
  void initTestCase() {
    Main::Frame(*qobject_cast<QApplication*>(qApp));
    QVERIFY(env.Open());
    host.resize(600, 400);
    // The host has to be on screen: isVisible() on the overlay is true only when its parents are
    // visible too.
    host.show();
    Language("English");
  }

  // Qt Test runs this before each data row as well as each plain test, so a Farsi row leaves
  // nothing behind for the next one.
  void init() { Language("English"); }

  void codes_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("sub");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("link");

    const int retry = MError::RETRY, both = MError::RETRY | MError::REDOWNLOAD;
    const QString help = "Error Help", download = "Download New Version";
    const QString folder = "The course has no folder of its own (\"\").";
    QTest::newRow("1 new version")
        << 1 << 0 << ""
        << "A new version of the app is available." << true << 0 << download;
    QTest::newRow("4 audio") << 4 << 2 << ""
                             << "Error2 in playing audio." << false << 0 << help;
    // The cast matches the int column: a row's values must have exactly the type their column was
    // declared with.
    QTest::newRow("5 exam") << 5 << 0 << ""
                            << "You have not passed the prerequisite test for this part." << false
                            << int(MError::EXAM) << "";
    QTest::newRow("11 open") << 11 << 5 << ""
                             << "Error 5 occured while openning the file." << false << retry
                             << help;
    // Same code and sub-code as the row before, but with a text: the text replaces the message,
    // and both the retry button and the help link go.
    QTest::newRow("11 no folder of its own") << 11 << 5 << folder << folder << false << 0 << "";
    QTest::newRow("12 read") << 12 << 1 << ""
                             << "Error 1 occured while reading the file." << false << retry << help;
    QTest::newRow("13 write") << 13 << 4 << ""
                              << "Error 4 occured while writing the file." << false << retry
                              << help;
    QTest::newRow("14 space") << 14 << 120 << "Data (D:)"
                              << "Free up at least 120 MB of space on drive Data (D:)." << false
                              << retry << help;
    // The name must go in last or together with the number. If a later arg() call ran over text
    // already holding the name, its %1 would count as a placeholder and the 7 would land there.
    QTest::newRow("14 space, %1 in the name")
        << 14 << 7 << "Disk %1"
        << "Free up at least 7 MB of space on drive Disk %1." << false << retry << help;
    // The raiser's own text is not the overlay's message: code 15 has its row.
    QTest::newRow("15 over 2 GiB")
        << 15 << 3000 << "File Size 3000."
        << "This file is 3000 MB, too large to play: files must be smaller than 2 GB." << false
        << 0 << "";
    QTest::newRow("550 unsupported")
        << 550 << 0 << ""
        << "This version of the app is no longer supported, please download and instal the new "
           "version."
        << false << 0 << download;
    QTest::newRow("580 not on the server")
        << 580 << 0 << ""
        << "This file is not uploaded or removed from the server by the publisher." << false << 0
        << "";
    QTest::newRow("582 incomplete")
        << 582 << 0 << ""
        << "This file is not completely uploaded yet." << false << 0 << "";
    QTest::newRow("9/7 without text") << 9 << 7 << ""
                                      << "Unknown error 9-7 occured." << false << 0 << "";
    // A text given with an unlisted code is the whole message; the code and sub-code are not added
    // to it.
    QTest::newRow("9/7 with text") << 9 << 7 << "Ready."
                                   << "Ready." << false << 0 << "";
    QTest::newRow("404 from the service") << 404 << 0 << ""
                                          << "Unknown error 404-0 occured." << false << 0 << "";
    QTest::newRow("503 from a download host") << 503 << 0 << ""
                                              << "Unknown error 503-0 occured." << false << 0 << "";
    // The minus in "602-2" is the sign of the sub-code -2, not a separator. In "Unknown error 9-7"
    // the sub-code is a positive 7, so there the dash is part of the message.
    QTest::newRow("602 -2") << 602 << -2 << ""
                            << "Error 602-2 occured while playing the file." << false << both << "";
    QTest::newRow("603 -1094995529")
        << 603 << -1094995529 << ""
        << "Error 603-1094995529 occured while playing the file." << false << both << "";
  }
  void codes() {
    QFETCH(int, code);
    QFETCH(int, sub);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(bool, warning);
    QFETCH(int, buttons);
    QFETCH(QString, link);
    error->Show(code, sub, text);
    // Language makes the overlay without showing it, so being visible here is the work of Show.
    QVERIFY(error->isVisible());
    QCOMPARE(error->message->text(), message);
    QCOMPARE(error->icon->pixmap(Qt::ReturnByValue).toImage(),
             Icon(warning ? "errory.svg" : "error.svg"));
    QCOMPARE(Buttons(), buttons);
    QCOMPARE(Link(), link);
    // The button row goes with the buttons and the link: a message alone has none.
    QCOMPARE(error->foot->isVisibleTo(error), buttons != 0 || !link.isEmpty());
  }

  // The last display's page, in the language of the interface.
  void links_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("link");
    // The address as handed to the handler: the language folder fills %1 and the page %2. "../#p2"
    // is expected unresolved, giving "/en/player/help/../#p2".
    QTest::addColumn<QString>("url");
    QTest::newRow("English 1") << "English" << 1 << "Download New Version"
                               << kHelp.arg("en", "../#p2");
    QTest::newRow("English 4") << "English" << 4 << "Error Help"
                               << kHelp.arg("en", "settings#aud-err");
    QTest::newRow("English 11") << "English" << 11 << "Error Help"
                                << kHelp.arg("en", "errors#fopen");
    QTest::newRow("English 12") << "English" << 12 << "Error Help"
                                << kHelp.arg("en", "errors#fread");
    QTest::newRow("English 13") << "English" << 13 << "Error Help"
                                << kHelp.arg("en", "errors#fwrite");
    QTest::newRow("English 14") << "English" << 14 << "Error Help"
                                << kHelp.arg("en", "errors#fspace");
    QTest::newRow("English 550") << "English" << 550 << "Download New Version"
                                 << kHelp.arg("en", "../#p2");
    QTest::newRow("Farsi 1") << "Farsi" << 1 << "دانلود نسخه‌ی جدید"
                             << kHelp.arg("fa", "../#p2");
    QTest::newRow("Farsi 4") << "Farsi" << 4 << "راهنمای خطا"
                             << kHelp.arg("fa", "settings#aud-err");
    QTest::newRow("Farsi 11") << "Farsi" << 11 << "راهنمای خطا" << kHelp.arg("fa", "errors#fopen");
    QTest::newRow("Farsi 12") << "Farsi" << 12 << "راهنمای خطا" << kHelp.arg("fa", "errors#fread");
    QTest::newRow("Farsi 13") << "Farsi" << 13 << "راهنمای خطا" << kHelp.arg("fa", "errors#fwrite");
    QTest::newRow("Farsi 14") << "Farsi" << 14 << "راهنمای خطا" << kHelp.arg("fa", "errors#fspace");
    QTest::newRow("Farsi 550") << "Farsi" << 550 << "دانلود نسخه‌ی جدید"
                               << kHelp.arg("fa", "../#p2");
  }
  void links() {
    QFETCH(QString, language);
    QFETCH(int, code);
    QFETCH(QString, link);
    QFETCH(QString, url);
    // Replaces the English overlay that init has just made.
    Language(language);
    Opener opener;
    // Sends https addresses to opener's Open slot instead of the desktop's browser.
    QDesktopServices::setUrlHandler("https", &opener, "Open");
    // Only code 14 gets a text, as its drive name. A text with code 11 would take the link away,
    // as the "no folder of its own" row shows.
    error->Show(code, 1, code == 14 ? "D:" : "");
    QCOMPARE(error->link->text(), link);
    error->link->click();
    // Unset before the compare, since a failed QCOMPARE returns at once and would skip it.
    QDesktopServices::unsetUrlHandler("https");
    // Comparing the whole list also proves that one click opens one page, not two.
    QCOMPARE(opener.urls, QStringList{url});
  }

  // The loading view's "Network Help" opens the player's page, in the language of the interface.
  void networkHelp_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("url");
    QTest::newRow("English") << "English"
                             << "https://" ORVANE_SITE_HOST "/en/player/";
    QTest::newRow("Farsi") << "Farsi"
                           << "https://" ORVANE_SITE_HOST "/fa/player/";
  }
  void networkHelp() {
    QFETCH(QString, language);
    QFETCH(QString, url);
    Language(language);
    // Made after Language so that its texts come from the chosen catalogue. Being local, it is
    // gone before host is.
    MLoad load(&host);
    Opener opener;
    QDesktopServices::setUrlHandler("https", &opener, "Open");
    // click() needs no visible button, so the loading view is not shown first.
    load.help->click();
    QDesktopServices::unsetUrlHandler("https");
    QCOMPARE(opener.urls, QStringList{url});
  }

  // The buttons and messages in Farsi.
  void farsi() {
    Language("Farsi");
    // Read before any Show: the button texts are there from construction.
    QCOMPARE(error->retry->text(), QString("تلاش دوباره"));
    QCOMPARE(error->redownload->text(), QString("دانلود دوباره"));
    QCOMPARE(error->toExam->text(), QString("رفتن به آزمون"));
    error->Show(14, 120, "D:");
    QCOMPARE(error->message->text(),
             QString("دست‌کم 120 مگابایت از فضای درایو D: را آزاد "
                     "کنید."));
    error->Show(603, -1094995529, "");
    QCOMPARE(error->message->text(), QString("هنگام پخش فایل خطای 603-1094995529 رخ داد."));
    error->Show(15, 3000, "File Size 3000.");
    QCOMPARE(error->message->text(),
             QString("این فایل 3000 مگابایت است و برای پخش بیش از اندازه بزرگ است: فایل‌ها "
                     "باید کوچک‌تر از ۲ گیگابایت باشند."));
    // The loading overlay while no host can be reached.
    MLoad load(&host);
    QCOMPARE(load.retry->text(), QString("تلاش دوباره"));
    QCOMPARE(load.cancel->text(), QString("انصراف"));
    // Looks the text up by context and English source without needing a Downloader. If either
    // differs from the catalogue, translate() returns the English and the compare fails.
    QCOMPARE(QCoreApplication::translate("Downloader", "You are offline"),
             QString("شما آفلاین هستید"));
    QCOMPARE(QCoreApplication::translate("Downloader", "The course service cannot be reached"),
             QString("سرویس دوره در دسترس نیست"));
  }

  // 0 hides the panel and leaves the last display as it was, its help page too.
  void zeroHides() {
    error->Show(1, 0, "");
    // Neither the 9 nor "Other" may reach the panel; the checks below still find the display of
    // code 1.
    error->Show(0, 9, "Other");
    QVERIFY(error->isHidden());
    QCOMPARE(error->message->text(), QString("A new version of the app is available."));
    QCOMPARE(error->icon->pixmap(Qt::ReturnByValue).toImage(), Icon("errory.svg"));
    QCOMPARE(Link(), QString("Download New Version"));
    QCOMPARE(Buttons(), 0);
    Opener opener;
    QDesktopServices::setUrlHandler("https", &opener, "Open");
    // Called directly, as the panel is hidden; it must still open the page of code 1, the last
    // error shown.
    error->Link();
    QDesktopServices::unsetUrlHandler("https");
    QCOMPARE(opener.urls, QStringList{kHelp.arg("en", "../#p2")});
  }

  // A ready message or a volume name from elsewhere is shown as written, never as markup.
  void plainText_data() { Markup::Rows(); }
  void plainText() {
    QFETCH(QString, name);
    Markup markup;
    error->Show(9, 7, name);
    QCOMPARE(error->message->text(), name);
    QVERIFY(Markup::Literal(error->message));
    // Here the name is only a part of the message, so it is looked for inside it.
    error->Show(14, 1, name);
    QVERIFY(error->message->text().contains(name));
    QCOMPARE(error->message->textFormat(), Qt::PlainText);
  }

  // In the player view: made hidden, sized with it, hidden by every switch of view and by the
  // loading state.
  void playerView_data() {
    QTest::addColumn<QString>("by");
    QTest::newRow("HideAll") << "HideAll";
    QTest::newRow("loading") << "loading";
    QTest::newRow("loading done") << "loading done";
  }
  void playerView() {
    QFETCH(QString, by);
    // Nothing here calls show(), so the visibility check further down relies on Win showing
    // itself.
    Win win;
    WMain* main = win.main;
    MError* overlay = main->error;
    QVERIFY(overlay->isHidden());
    win.resize(1000, 700);
    // Retried, because the new size may reach the overlay only once events have been handled.
    QTRY_COMPARE(overlay->size(), main->size());
    // Under the foot bar, over the side button.
    const QObjectList& kids = main->children();
    // Sibling widgets are stacked in the order of the child list, later ones on top, so a lower
    // index means lying beneath.
    QVERIFY(kids.indexOf(overlay) < kids.indexOf(main->foot));
    QVERIFY(kids.indexOf(overlay) > kids.indexOf(main->side));

    overlay->Show(602, -2, "");
    QVERIFY(overlay->isVisible());
    // The other two rows call Loading with 0.5, still under way, and with 1, finished; both must
    // hide the error.
    if (by == "HideAll")
      main->HideAll();
    else
      main->Loading(by == "loading" ? 0.5 : 1, "");
    QVERIFY(overlay->isHidden());
  }

  void cleanupTestCase() {
    delete error;
    error = nullptr;
    QCoreApplication::removeTranslator(&translator);
  }
};

// Creates the QApplication that initTestCase casts qApp to, then runs the private slots in the
// order they are declared.
QTEST_MAIN(TstError)
#include "tst_error.moc"
