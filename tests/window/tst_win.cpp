// The main window: layout rule, keys, wheel and mouse on the player, window states, network
// access and the shutdown's settings.
#include "support/Need.h"
#include "support/TestEnv.h"
#include "control/Controller.h"
#include "library/WSide.h"
#include "playback/Decoder.h"
#include "window/BButton.h"
#include "window/WFoot.h"
#include "window/WGain.h"
#include "window/WHead.h"
#include "window/WMain.h"
#include "window/WRate.h"
#include "window/WSlider.h"
#include "control/Controller.h"
#include "window/Win.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QSizeGrip>
#include <QSqlQuery>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QKeyEvent>
#include <QTest>

#include <cmath>
#include <memory>

// A TLS server with a certificate that nobody trusts.
class Untrusted : public QTcpServer {
public:
  // Both have to be set before a client connects, since each accepted socket takes them over at
  // that moment.
  QSslCertificate cert;
  QSslKey key;

protected:
  // Takes the raw descriptor itself instead of letting QTcpServer queue a plain socket, so
  // nextPendingConnection() has nothing to give here. The server owns the socket as its parent.
  // The descriptor comes first, because encryption can only start on a connected socket, and the
  // certificate and key must be in place before the handshake begins.
  void incomingConnection(qintptr fd) override {
    auto* s = new QSslSocket(this);
    s->setSocketDescriptor(fd);
    s->setLocalCertificate(cert);
    s->setPrivateKey(key);
    s->startServerEncryption();
  }
};

// Qt Test runs the private slots in the order they are declared, and nearly all of them share the
// one window in win. A test therefore has to leave it usable for the next: normal state, 900 x
// 600, side panel shown. Tests that depend on volume or speed set both sliders themselves first.
// closeStores() has to stay the last test, as it closes the window.
class TstWin : public QObject {
  Q_OBJECT

  TestEnv env;
  std::unique_ptr<Win> win;
  // Borrowed from the foot bar of win, which owns both sliders: valid from initTestCase() until
  // cleanupTestCase() deletes the window.
  WSlider* volume = nullptr;
  WSlider* speed = nullptr;

  // The side panel's grid cell with the column as x and the row as y: (1, 0) is right of the
  // player, (0, 1) below it. The four ints get their values only from getItemPosition(), so the
  // panel has to be an item of the grid.
  QPoint Cell() const {
    int r, c, rs, cs;
    win->grid->getItemPosition(win->grid->indexOf(win->side), &r, &c, &rs, &cs);
    return QPoint(c, r);
  }
  // Waits until the window really has the width, as a window system may apply a resize later. A
  // failed comparison returns from this helper only, not from the test that called it.
  void Width(int w) {
    win->resize(w, 600);
    QTRY_COMPARE(win->width(), w);
  }

private slots:
  void initTestCase() {
    Main::Frame(*qobject_cast<QApplication*>(qApp));
    QVERIFY(env.Open());
    win = std::make_unique<Win>();
    volume = win->main->foot->gain->slider;
    speed = win->main->foot->rate->slider;
    QVERIFY(win->isVisible());
    QCOMPARE(win->size(), QSize(900, 600));
    QVERIFY(win->windowFlags() & Qt::FramelessWindowHint);
  }

  // The engine starts at full volume and normal speed: a window applies the stored volume and
  // speed whatever they are, also when they equal the sliders' initial values (a first run in
  // a fresh data directory, where the slider shows 50 and the sound must play at half).
  void startValues_data() {
    // For gain and rate, -1 means that CONFS keeps the value it has.
    QTest::addColumn<int>("gain");
    QTest::addColumn<int>("rate");
    QTest::addColumn<double>("volume");
    QTest::addColumn<double>("tempo");
    QTest::newRow("first run") << -1 << -1 << 0.5 << 1.0;
    // A gain of 30 is a volume of 30 / 100 = 0.3. Speed steps are tenths above 0.5, so step 4
    // gives 0.5 + 0.4 = 0.9 and step 5 normal speed.
    QTest::newRow("stored") << 30 << 4 << 0.3 << 0.9;
  }
  void startValues() {
    QFETCH(int, gain);
    QFETCH(int, rate);
    QFETCH(double, volume);
    QFETCH(double, tempo);
    // CONFS is shared with the window in win and with the later tests, so the values go back at
    // the end.
    const int storedGain = CONFS->pgain, storedRate = CONFS->prate;
    if (gain >= 0) CONFS->pgain = gain;
    if (rate >= 0) CONFS->prate = rate;
    Win w;
    QCOMPARE(w.main->foot->gain->slider->value(), CONFS->pgain);
    QCOMPARE(w.ctl->decoder->volume.Get(), volume);
    QCOMPARE(w.ctl->decoder->tempo.Get(), tempo);
    CONFS->pgain = storedGain;
    CONFS->prate = storedRate;
  }

  // The video area in device pixels: the screen's ratio applies, and without a screen (while
  // the screens change) the logical size stands.
  void pixels_data() {
    QTest::addColumn<bool>("screen");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("pixels");
    QTest::newRow("ratio 1") << true << qreal(1) << QSize(301, 200);
    QTest::newRow("ratio 2") << true << qreal(2) << QSize(602, 400);
    // Rounded to the nearest pixel, not cut: 451.5 and 376.25.
    QTest::newRow("ratio 1.5") << true << qreal(1.5) << QSize(452, 300);
    QTest::newRow("ratio 1.25") << true << qreal(1.25) << QSize(376, 250);
    QTest::newRow("no screen") << false << qreal(0) << QSize(301, 200);
  }
  void pixels() {
    QFETCH(bool, screen);
    QFETCH(qreal, ratio);
    QFETCH(QSize, pixels);
    // The number and the null pointer pick different overloads of Pixels(); the ratio in the "no
    // screen" row is not used.
    if (screen)
      QCOMPARE(Win::Pixels(QSize(301, 200), ratio), pixels);
    else
      QCOMPARE(Win::Pixels(QSize(301, 200), nullptr), pixels);
  }

  // The window hands the decoder its player area in device pixels, and again as it resizes.
  void area() {
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    // The window is 900 wide so far, so 800 is a real change, and the second pass brings the old
    // width back for the next tests.
    for (int w : {800, 900}) {
      Width(w);
      const QSize pixels = Win::Pixels(win->main->size(), ratio);
      // Both sizes travel in one 64-bit value, the width in the upper half and the height in the
      // lower. An area of 450 x 600 gives 450 * 2^32 + 600. The cast has to come before the shift,
      // since a 32-bit int cannot be shifted by 32.
      QTRY_COMPARE(win->ctl->decoder->surface.Get(), int64_t(pixels.width()) << 32 | pixels.height());
    }
  }

  // Steps over the limit in both directions: at 651 the panel still fits beside a player 301 wide,
  // at 650 it moves below.
  void layoutRule() {
    Width(651);
    QCOMPARE(Cell(), QPoint(1, 0));
    QCOMPARE(win->side->width(), 350);
    // The panel lies whole inside the window, right of the player.
    QTRY_COMPARE(win->side->geometry(), QRect(301, 0, 350, 600));
    // QIcon has no comparison operator, but copies of an icon share its cache key, so equal keys
    // mean the same icon.
    QCOMPARE(win->main->foot->side->icon().cacheKey(), win->main->iSideOn.cacheKey());

    Width(650);
    QCOMPARE(Cell(), QPoint(0, 1));
    // The fixed width of 350 must be lifted here, or the panel could not fill the 650 below the
    // player.
    QCOMPARE(win->side->maximumWidth(), QWIDGETSIZE_MAX);
    QTRY_COMPARE(win->side->width(), 650);
    QCOMPARE(win->main->foot->side->icon().cacheKey(), win->main->iSideOnV.cacheKey());

    Width(651);
    QCOMPARE(Cell(), QPoint(1, 0));
    QCOMPARE(win->side->maximumWidth(), 350);

    // No crossing, no new layout: a width given to the panel meanwhile stays.
    win->side->setFixedWidth(340);
    // 651 to 800 stays on one side of the limit. A new layout would set the width to 350 again, so
    // the 340 shows that none took place.
    Width(800);
    QCOMPARE(win->side->maximumWidth(), 340);
    win->side->setFixedWidth(350);
    Width(900);
  }

  void grip() {
    Width(900);
    // The bottom right corner: 900 - 16 = 884 and 600 - 16 = 584.
    QTRY_COMPARE(win->findChild<QSizeGrip*>()->geometry(), QRect(884, 584, 16, 16));
  }

  // Hides the panel with the foot bar's button and brings it back with the player's own, so both
  // act on the same state. The second click also leaves the panel shown for the later tests.
  void sideToggle() {
    win->main->foot->side->click();
    QVERIFY(win->side->isHidden());
    QVERIFY(!win->main->sideOn);
    QCOMPARE(win->main->side->icon().cacheKey(), win->main->iSide.cacheKey());
    win->main->side->click();
    QVERIFY(!win->side->isHidden());
    QCOMPARE(win->main->side->icon().cacheKey(), win->main->iSideOn.cacheKey());
  }

  void keys_data() {
    // The last three columns are the state after the key, starting from volume 50 and speed step
    // 5. Rows that change none of them still check that the bars come back.
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("full");
    QTest::addColumn<int>("vol");
    QTest::addColumn<int>("rate");
    QTest::addColumn<bool>("fullAfter");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << false << 50 << 5 << false;
    QTest::newRow("Escape full") << int(Qt::Key_Escape) << true << 50 << 5 << false;
    QTest::newRow("Return") << int(Qt::Key_Return) << false << 50 << 5 << true;
    QTest::newRow("Return full") << int(Qt::Key_Return) << true << 50 << 5 << false;
    QTest::newRow("Enter") << int(Qt::Key_Enter) << false << 50 << 5 << true;
    QTest::newRow("F") << int(Qt::Key_F) << false << 50 << 5 << true;
    QTest::newRow("F full") << int(Qt::Key_F) << true << 50 << 5 << false;
    // The code of the Arabic letter beh, which a Farsi layout has on the F key: it must toggle
    // full screen just as F does.
    QTest::newRow("F on a Farsi keyboard") << 0x0628 << false << 50 << 5 << true;
    QTest::newRow("Left") << int(Qt::Key_Left) << false << 50 << 5 << false;
    QTest::newRow("Right") << int(Qt::Key_Right) << false << 50 << 5 << false;
    QTest::newRow("Up") << int(Qt::Key_Up) << false << 51 << 5 << false;
    QTest::newRow("Down") << int(Qt::Key_Down) << false << 49 << 5 << false;
    QTest::newRow("Space") << int(Qt::Key_Space) << false << 50 << 5 << false;
    QTest::newRow("[") << int(Qt::Key_BracketLeft) << false << 50 << 4 << false;
    QTest::newRow("]") << int(Qt::Key_BracketRight) << false << 50 << 6 << false;
  }
  void keys() {
    QFETCH(int, key);
    QFETCH(bool, full);
    QFETCH(int, vol);
    QFETCH(int, rate);
    QFETCH(bool, fullAfter);
    WMain* main = win->main;
    // Ends whatever window state came before, so that each row starts from its own value of full.
    win->showNormal();
    if (full) win->showFullScreen();
    volume->setValue(50);
    speed->setValue(5);
    // Bars hidden first: every key shows them again.
    win->ctl->playing = true;
    for (int i = 0; i < 3; ++i) main->Controls(false);
    win->ctl->playing = false;
    QVERIFY(!main->head->isVisible());
    // QTest types only F, Space and the brackets. Qt's codes for Escape, Return, Enter and the
    // arrows also lie far above 0x100, so those rows send the event directly too.
    if (key < 0x100) {
      QTest::keyClick(win.get(), Qt::Key(key));
    } else {
      // A letter of another script, which QTest cannot type: the event as the keyboard sends it.
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(key)));
      QApplication::sendEvent(win.get(), &press);
    }
    QVERIFY(main->head->isVisible());
    QCOMPARE(volume->value(), vol);
    QCOMPARE(speed->value(), rate);
    QCOMPARE(win->isFullScreen(), fullAfter);
    // The settings in memory follow the sliders at once, without waiting for the window to close.
    QCOMPARE(CONFS->pgain, vol);
    QCOMPARE(CONFS->prate, rate);
    win->showNormal();
  }

  void sliderBounds() {
    volume->setValue(100);
    QTest::keyClick(win.get(), Qt::Key_Up);
    QCOMPARE(volume->value(), 100);
    speed->setValue(0);
    QTest::keyClick(win.get(), Qt::Key_BracketLeft);
    QCOMPARE(speed->value(), 0);
    // The label reads 0.5 plus a tenth for each step: 0 is 0.5x, 5 is 1.0x and 35 is 0.5 + 3.5 =
    // 4.0x.
    QCOMPARE(win->main->foot->rate->label->text(), QString("0.5x"));
    speed->setValue(35);
    QCOMPARE(win->main->foot->rate->label->text(), QString("4.0x"));
    speed->setValue(5);
    QCOMPARE(win->main->foot->rate->label->text(), QString("1.0x"));
  }

  void wheel_data() {
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<int>("vol");
    QTest::newRow("up") << QPoint(0, 120) << 51;
    QTest::newRow("down") << QPoint(0, -120) << 49;
    // Only a positive vertical delta raises the volume. Sideways and empty deltas have a y of 0
    // and count as down.
    QTest::newRow("sideways") << QPoint(120, 0) << 49;
    QTest::newRow("none") << QPoint(0, 0) << 49;
  }
  void wheel() {
    QFETCH(QPoint, delta);
    QFETCH(int, vol);
    volume->setValue(50);
    // The empty point is the pixel delta; the test's delta goes in as the angle delta, where 120
    // is one notch of a common wheel.
    QWheelEvent e(QPointF(100, 100), QPointF(100, 100), QPoint(), delta, Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QVERIFY(QApplication::sendEvent(win->main, &e));
    QCOMPARE(volume->value(), vol);
  }

  void mouse() {
    WMain* main = win->main;
    win->showNormal();
    win->move(100, 100);
    // Read back rather than taken as (100, 100), because a window system may place the window
    // elsewhere.
    const QPoint start = win->pos();
    QTest::mousePress(main, Qt::LeftButton, {}, QPoint(200, 200));
    QVERIFY(win->drag);
    // Built by hand so that the left button counts as held during the move. From (200, 200) to
    // (230, 220) the window has to follow by (30, 20).
    QMouseEvent move(QEvent::MouseMove, QPointF(230, 220), main->mapToGlobal(QPoint(230, 220)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(main, &move);
    QTRY_COMPARE(win->pos(), start + QPoint(30, 20));
    QTest::mouseRelease(main, Qt::LeftButton, {}, QPoint(230, 220));
    QVERIFY(!win->drag);

    // In full screen a left press starts no drag; the middle button toggles full screen.
    QTest::mouseClick(main, Qt::MiddleButton);
    QVERIFY(win->isFullScreen());
    QTest::mousePress(main, Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(!win->drag);
    QTest::mouseRelease(main, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(main, Qt::MiddleButton);
    QVERIFY(!win->isFullScreen());
  }

  void states() {
    WHead* head = win->main->head;
    // Asks for the button's own hidden flag. isVisible() would also be false while the bar around
    // it is hidden.
    auto shown = [](QWidget* w) { return !w->isHidden(); };
    win->showMaximized();
    QVERIFY(shown(head->norm) && !shown(head->max) && shown(head->full));
    win->showFullScreen();
    QVERIFY(shown(head->norm) && shown(head->max) && !shown(head->full));
    win->showNormal();
    QVERIFY(!shown(head->norm) && shown(head->max) && shown(head->full));

    head->min->click();
    QVERIFY(win->isMinimized());
    QVERIFY(win->windowFlags() & Qt::FramelessWindowHint);
    win->showNormal();
    QVERIFY(win->windowFlags() & Qt::FramelessWindowHint);
  }

  void onTop() {
    WHead* head = win->main->head;
    head->pin->click();
    QVERIFY(win->windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt hides a window when its flags change, so it has to be shown again after each click on the
    // pin.
    QVERIFY(win->isVisible());
    QCOMPARE(head->pin->icon().cacheKey(), head->iPinOn.cacheKey());
    head->pin->click();
    QVERIFY(!(win->windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(win->isVisible());
    QCOMPARE(head->pin->icon().cacheKey(), head->iPin.cacheKey());
  }

  void homePage_data() {
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("home");
    // The path goes, and so does the first label of a host with more than two. A host of just two
    // labels stays whole.
    QTest::newRow("sub-domain") << "app.example.com/en" << "https://example.com";
    QTest::newRow("deeper") << "a.b.example.com/fa" << "https://b.example.com";
    QTest::newRow("bare host") << "orvane.test/en" << "https://orvane.test";
  }
  void homePage() {
    QFETCH(QString, site);
    QFETCH(QString, home);
    QCOMPARE(WHead::Home(site), home);
  }

  // A request goes through the system's proxy settings (here the environment, as for a user),
  // and its reply goes away by itself once finished.
  void network() {
    QTcpServer proxy;
    QVERIFY(proxy.listen(QHostAddress::LocalHost));
    const QByteArray before = qgetenv("http_proxy");
    qputenv("http_proxy", "http://127.0.0.1:" + QByteArray::number(proxy.serverPort()));
    // Restores the variable even when a failed check returns early. A null value means that it was
    // not set at all, which differs from set but empty.
    auto restore = qScopeGuard([&] {
      if (before.isNull())
        qunsetenv("http_proxy");
      else
        qputenv("http_proxy", before);
    });
    QByteArray asked;
    connect(&proxy, &QTcpServer::newConnection, this, [&] {
      QTcpSocket* s = proxy.nextPendingConnection();
      connect(s, &QTcpSocket::readyRead, s, [&asked, s] {
        // The request may arrive in pieces, so they are collected and the answer waits for the
        // blank line that ends the headers.
        asked += s->readAll();
        if (asked.contains("\r\n\r\n"))
          s->write("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n");
      });
    });
    // The QPointer turns null when the reply is deleted, which is how the last check sees it go.
    QPointer<QNetworkReply> reply = win->nam.get(QNetworkRequest(QUrl("http://proxied.test/x")));
    bool done = false;
    connect(reply, &QNetworkReply::finished, this, [&] { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    // A client names the full address in the request line only when it talks to a proxy; the
    // server itself would be asked for /x.
    QVERIFY2(asked.startsWith("GET http://proxied.test/x HTTP/1.1"), asked.constData());
    QTRY_VERIFY(reply.isNull());
  }

  void untrustedCertificate() {
    QTemporaryDir dir;
    QProcess openssl;
    openssl.setWorkingDirectory(dir.path());
    // The certificate is self-signed, so no authority vouches for it. -nodes leaves the key
    // without a passphrase, so QSslKey can read it as it is.
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "key.pem",
                              "-out", "cert.pem", "-days", "1", "-subj", "/CN=localhost"});
    NEED(openssl.waitForFinished(30000) && openssl.exitCode() == 0,
         "openssl to make a certificate");
    Untrusted server;
    QFile c(dir.filePath("cert.pem")), k(dir.filePath("key.pem"));
    QVERIFY(c.open(QIODevice::ReadOnly) && k.open(QIODevice::ReadOnly));
    server.cert = QSslCertificate(&c);
    server.key = QSslKey(&k, QSsl::Rsa);
    QVERIFY(server.listen(QHostAddress::LocalHost));

    QNetworkReply* reply = win->nam.get(
        QNetworkRequest(QUrl(QString("https://localhost:%1/").arg(server.serverPort()))));
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool done = false;
    // The error is read inside the handler, because the reply deletes itself once finished and
    // must not be touched after the wait.
    connect(reply, &QNetworkReply::finished, [&] {
      error = reply->error();
      done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    QCOMPARE(error, QNetworkReply::SslHandshakeFailedError);
  }

  // Last: the window quits here. Speed and volume change in memory while the window lives
  // (a drag would write the database many times a second); closing it stores them.
  void closeStores() {
    volume->setValue(30);
    speed->setValue(8);
    QCOMPARE(CONFS->pgain, 30);
    QCOMPARE(CONFS->prate, 8);
    {
      // A second Configs reads what the database holds, apart from the values that CONFS has in
      // memory.
      Configs now;
      now.Load();
      QVERIFY(now.pgain != 30);
      QVERIFY(now.prate != 8);
    }
    // close() returns false as the window does not accept the close event, yet it must be hidden
    // and the settings stored by then.
    QVERIFY(!win->close());
    QVERIFY(!win->isVisible());
    // Sorted by key, so pgain comes before prate and the rows can be checked in turn.
    QSqlQuery q("SELECT key, val FROM configs WHERE key IN ('prate', 'pgain') ORDER BY key");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("pgain"));
    QCOMPARE(q.value(1).toByteArray(), QByteArray("30"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("prate"));
    QCOMPARE(q.value(1).toByteArray(), QByteArray("8"));
    // The next start takes them up.
    Configs next;
    next.Load();
    QCOMPARE(next.pgain, 30);
    QCOMPARE(next.prate, 8);
  }

  void cleanupTestCase() { win.reset(); }
};

// Creates the QApplication before any test runs; initTestCase() relies on it when it passes qApp
// on.
QTEST_MAIN(TstWin)
#include "tst_win.moc"
