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
};

QTEST_MAIN(TestDbError)
#include "tst_dberror.moc"
