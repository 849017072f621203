/*
 * Drives Main::AskLanguage and Main::Boot and answers the modal dialogs they raise as a user
 * would. These calls block in the dialog's event loop, so a test first queues its action with
 * OnDialog(), then makes the call, then checks what the action recorded. Boot gives -1 when the
 * start may go on and 1 when it has ended; CONFS and domain are global state it leaves for the
 * checks. Where a stored language or version matters, the test opens the environment, changes the
 * database and closes it before Boot opens it again.
 */
#include "support/TestEnv.h"

#include "app/WDialog.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <functional>

namespace {

// Runs act on the modal dialog once it is up (start-up runs its dialogs modally).
void OnDialog(const std::function<void(WDialog*)>& act) {
  // The zero timer fires once an event loop runs, which here is the dialog's own. By then
  // OnDialog() has returned, so act is captured by value; the locals it refers to live on in the
  // test, which is still blocked in its call.
  QTimer::singleShot(0, [act] {
    auto* d = qobject_cast<WDialog*>(QApplication::activeModalWidget());
    QVERIFY(d);
    act(d);
  });
}

QListWidget* List(WDialog* d) {
  return qobject_cast<QListWidget*>(d->body);
}

// Null unless the dialog has exactly one button, so using it also checks that no second choice is
// offered.
QPushButton* Only(WDialog* d) {
  auto buttons = d->findChildren<QPushButton*>();
  return buttons.size() == 1 ? buttons.first() : nullptr;
}

// Reads the table rather than CONFS, which shows whether a value was really stored. A missing row
// gives an empty array.
QByteArray Stored(const QString& key) {
  QSqlQuery q;
  q.prepare("SELECT val FROM configs WHERE key=?");
  q.addBindValue(key);
  q.exec();
  return q.next() ? q.value(0).toByteArray() : QByteArray();
}

}  // namespace

class TestStartup : public QObject {
  Q_OBJECT

private slots:
  void languageDialog_data() {
    QTest::addColumn<QString>("preferred");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("press");
    QTest::addColumn<QString>("chosen");
    // "fa" equals neither listed name, so the preselection falls to row 1, Farsi.
    QTest::newRow("no match preselects Farsi") << "fa" << 1 << true << "Farsi";
    QTest::newRow("exact match") << "English" << 0 << true << "English";
    QTest::newRow("dismissed keeps the row") << "English" << 0 << false << "English";
    // Opens on row 1, is moved to row 0 and closed with Escape. Getting "English" shows that the
    // result follows the row current at closing, not the preselected one.
    QTest::newRow("dismissed, moved") << "fa" << 1 << false << "English";
  }
  void languageDialog() {
    QFETCH(QString, preferred);
    QFETCH(int, row);
    QFETCH(bool, press);
    QFETCH(QString, chosen);
    int seenRow = -1;
    QString head, button;
    QStringList names;
    OnDialog([&](WDialog* d) {
      seenRow = List(d)->currentRow();
      for (int i = 0; i < List(d)->count(); ++i) names << List(d)->item(i)->text();
      // isVisibleTo() tells whether the heading itself is hidden, whatever the state of the
      // dialog. A hidden one yields an empty string and fails the comparison below.
      head = d->head->isVisibleTo(d) ? d->head->text() : QString();
      button = Only(d) ? Only(d)->text() : QString();
      if (QString(QTest::currentDataTag()) == "dismissed, moved") List(d)->setCurrentRow(0);
      if (press)
        Only(d)->click();
      else
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QCOMPARE(Main::AskLanguage("English&Farsi", preferred), chosen);
    QCOMPARE(seenRow, row);
    // Each language in its own script.
    QCOMPARE(names, QStringList({"English", "فارسی"}));
    QCOMPARE(head, QCoreApplication::applicationName() + " Language");
    QCOMPARE(button, QString("Select"));
  }

  void singleLanguageAsksNothing() {
    bool asked = false;
    QTimer probe;
    connect(&probe, &QTimer::timeout,
            [&] { asked |= QApplication::activeModalWidget() != nullptr; });
    // With interval 0 the probe fires on each pass of an event loop. A modal dialog would run such
    // a loop and be noticed; without one the flag stays false.
    probe.start(0);
    QCOMPARE(Main::AskLanguage("English", "fa"), QString("English"));
    QVERIFY(!asked);
  }

  // A first run asks for the language, stores it and sets the site path and direction.
  void firstRun_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("ltr");
    QTest::newRow("first run") << ""
                               << "Farsi"
                               << "/fa" << false;
    QTest::newRow("stored English") << "English"
                                    << "English"
                                    << "/en" << true;
  }
  void firstRun() {
    QFETCH(QString, stored);
    QFETCH(QString, lang);
    QFETCH(QString, path);
    QFETCH(bool, ltr);
    TestEnv env;
    // CONFS needs an open database to store the language. Closing afterwards makes Boot load the
    // value from disk.
    if (!stored.isEmpty()) {
      QVERIFY(env.Open());
      CONFS->Lang(stored);
      env.Close();
    }
    bool asked = false;
    // Queued just for the row that expects a dialog; with a stored language, Boot has to get
    // through without any answer.
    if (stored.isEmpty())
      OnDialog([&](WDialog* d) {
        asked = true;
        Only(d)->click();
      });

    QTranslator translator;
    QCOMPARE(Main::Boot(*qApp, translator), -1);
    QCOMPARE(asked, stored.isEmpty());
    QCOMPARE(CONFS->plang, lang);
    QCOMPARE(Stored("plang"), lang.toUtf8());
    QCOMPARE(domain, QString(ORVANE_SITE_HOST) + path);
    QCOMPARE(CONFS->ltr, ltr);
    QVERIFY(!translator.isEmpty());
    QCoreApplication::removeTranslator(&translator);
    // QFontInfo reports the family actually used, so this checks that the alias "kvfont" resolves
    // to the intended font and not to a system fallback.
    QCOMPARE(QFontInfo(QFont("kvfont")).family(), QString("Vazirmatn"));
  }

  void databaseFailure() {
    TestEnv env;
    // A directory in the place of the database file makes opening it fail.
    QVERIFY(QDir().mkpath(env.Data() + "/kv5.db"));
    QString text, button;
    OnDialog([&](WDialog* d) {
      text = qobject_cast<QLabel*>(d->body)->text();
      button = Only(d)->text();
      Only(d)->click();
    });
    QTranslator translator;
    QCOMPARE(Main::Boot(*qApp, translator), 1);
    QCOMPARE(text, QString("<div>DbErr.</div>"));
    QCOMPARE(button, QString("Close APP"));
    QVERIFY(CONFS == nullptr);
  }

  // A library of a newer program: the start ends with a refusal in the stored language, and
  // the file is left exactly as it was.
  void newerLibraryIsRefused() {
    TestEnv env;
    QVERIFY(env.Open());
    CONFS->Lang("English");
    // A new database carries version 1, so 7 counts as newer.
    QVERIFY(QSqlQuery().exec("UPDATE configs SET val='7' WHERE key='ver'"));
    // Closed before the bytes are read, so that the snapshot holds the version change and no
    // connection is still writing.
    env.Close();
    QFile file(env.Data() + "/kv5.db");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const QDateTime written = QFileInfo(file).lastModified();

    QString text;
    QStringList buttons;
    OnDialog([&](WDialog* d) {
      text = qobject_cast<QLabel*>(d->body)->text();
      for (QPushButton* b : d->findChildren<QPushButton*>()) buttons << b->text();
      Only(d)->click();
    });
    QTranslator translator;
    QCOMPARE(Main::Boot(*qApp, translator), 1);
    QCOMPARE(buttons, QStringList{"Close the Program"});
    QVERIFY2(text.contains("newer version") && text.contains(file.fileName()), qPrintable(text));
    QVERIFY(CONFS == nullptr);
    env.Close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QCOMPARE(QFileInfo(file).lastModified(), written);
    // The wildcard would also catch a journal or a copy made beside the database during the
    // refused start.
    QCOMPARE(QDir(env.Data()).entryList({"kv5*"}, QDir::Files), QStringList{"kv5.db"});
  }
};

// The dialogs are widgets and need a full QApplication, which the guiless variant does not create.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
