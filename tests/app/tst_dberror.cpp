#include "support/Dialogs.h"
#include "support/TestEnv.h"

#include "app/WDialog.h"
#include "window/Win.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTranslator>

namespace {

int Shown(const Win& win) {
  int n = 0;
  for (WDialog* d : win.findChildren<WDialog*>())
    if (d->isVisible()) ++n;
  return n;
}

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestDbError : public QObject {
  Q_OBJECT

  TestEnv env;

private slots:
  void initTestCase() { QVERIFY(env.Open()); }

  void dialogForAFailedStatement() {
    Win win;
    QSqlQuery ok("SELECT 1");
    QVERIFY(!win.DbError(ok.lastError()));
    QVERIFY(win.findChildren<WDialog*>().isEmpty());

    QSqlQuery bad("SELECT * FROM no_such_table");
    QVERIFY(win.DbError(bad.lastError()));
    auto dialogs = win.findChildren<WDialog*>();
    QCOMPARE(dialogs.size(), 1);
    WDialog* d = dialogs.first();
    QVERIFY(d->isVisible());
    QString text = qobject_cast<QLabel*>(d->body)->text();
    QVERIFY2(text.contains("DB 2 Error."), qPrintable(text));
    QVERIFY2(text.contains("no such table: no_such_table"), qPrintable(text));
    auto buttons = d->findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.first()->text(), QString("Reset APP"));
    d->close();
  }

  // Failures while the message is open are the same trouble to the user: one message, not a
  // pile; once it is closed, the next failure opens a new one.
  void oneAtATime() {
    Win win;
    QSqlQuery bad("SELECT * FROM no_such_table");
    QVERIFY(win.DbError(bad.lastError()));
    QVERIFY(win.DbError(bad.lastError()));
    QVERIFY(win.DbError(bad.lastError()));
    QList<WDialog*> dialogs = win.findChildren<WDialog*>();
    QCOMPARE(dialogs.size(), 1);
    dialogs.first()->close();
    QTRY_VERIFY(win.findChildren<WDialog*>().isEmpty());
    QVERIFY(win.DbError(bad.lastError()));
    QCOMPARE(win.findChildren<WDialog*>().size(), 1);
  }

  // "Reset APP" deletes nothing yet: it asks, naming the copy of the library the reset keeps,
  // and is still the one dialog. Cancelled, the library stays and the player goes on.
  void resetAsksFirst() {
    QTranslator translator;
    CONFS->plang = "English";
    Main::Translate(translator);
    Win win;
    const QByteArray library = Bytes(Paths::Database());
    QVERIFY(!library.isEmpty());
    QSqlQuery bad("SELECT * FROM no_such_table");
    QVERIFY(win.DbError(bad.lastError()));
    QVERIFY(Dialogs::Press(Dialogs::Open(), "Reset the Program"));
    QTRY_COMPARE(Shown(win), 1);
    WDialog* ask = Dialogs::Open();
    QCOMPARE(Dialogs::Buttons(ask), QStringList({"Reset", "Cancel"}));
    const QString text = Dialogs::Message(ask);
    QVERIFY2(text.contains(Paths::Data() + "/kv5-reset@"), qPrintable(text));
    QVERIFY2(text.contains("is kept as"), qPrintable(text));
    // A failure meanwhile adds nothing.
    QVERIFY(win.DbError(bad.lastError()));
    QCOMPARE(Shown(win), 1);
    QVERIFY(Dialogs::Press(ask, "Cancel"));
    QTRY_COMPARE(Shown(win), 0);
    QCOMPARE(Bytes(Paths::Database()), library);
    QVERIFY(QSqlQuery().exec("SELECT count(*) FROM courses"));
    QCOMPARE(QDir(Paths::Data()).entryList({"kv5-reset@*"}), QStringList());
    QCoreApplication::removeTranslator(&translator);
    CONFS->plang.clear();
  }

  // A library written by a newer program offers no reset and stays as it is.
  void newerLibraryIsNotReset() {
    QVERIFY(QSqlQuery().exec("UPDATE configs SET val='2' WHERE key='ver'"));
    const QByteArray library = Bytes(Paths::Database());
    Win win;
    QSqlQuery bad("SELECT * FROM no_such_table");
    QVERIFY(win.DbError(bad.lastError()));
    WDialog* d = Dialogs::Open();
    QCOMPARE(Dialogs::Buttons(d), QStringList({"Close"}));
    QVERIFY2(Dialogs::Message(d).contains("DB Newer."), qPrintable(Dialogs::Message(d)));
    QVERIFY(Dialogs::Press(d, "Close"));
    QTRY_COMPARE(Shown(win), 0);
    // Nor does the reset itself touch it.
    QVERIFY(!CONFS->Reset(Paths::Data() + "/kv5-reset@newer.db"));
    QVERIFY(!QFile::exists(Paths::Data() + "/kv5-reset@newer.db"));
    QCOMPARE(Bytes(Paths::Database()), library);
    QVERIFY(QSqlQuery().exec("UPDATE configs SET val='1' WHERE key='ver'"));
  }
};

QTEST_MAIN(TestDbError)
#include "tst_dberror.moc"
