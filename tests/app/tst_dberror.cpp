#include "support/TestEnv.h"

#include "app/WDialog.h"
#include "window/Win.h"

#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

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
};

QTEST_MAIN(TestDbError)
#include "tst_dberror.moc"
