// What assistive technology hears: every button of the window, its side-panel pages included,
// has a name, and icon buttons say what their tooltip says, also after it changed.
#include "support/TestEnv.h"

#include "window/BButton.h"
#include "window/Win.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QTest>
#include <QTranslator>

class TstAccess : public QObject {
  Q_OBJECT

  TestEnv env;

private slots:
  void initTestCase() { QVERIFY(env.Open()); }

  void buttonsHaveNames() {
    Win win;
    QStringList nameless;
    int buttons = 0;
    for (QAbstractButton* b : win.findChildren<QAbstractButton*>()) {
      ++buttons;
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
      QVERIFY(a);
      // A button kept hidden gets its text when it is shown (the overlay's help link).
      if (a->text(QAccessible::Name).trimmed().isEmpty() && !(b->isHidden() && b->text().isEmpty()))
      {
        QStringList path;
        for (QObject* o = b; o; o = o->parent())
          path.prepend(QString(o->metaObject()->className()) + "#" + o->objectName());
        nameless << path.join("/");
      }
      if (auto* icon = qobject_cast<BButton*>(b))
        QCOMPARE(a->text(QAccessible::Name), icon->toolTip());
    }
    QVERIFY(buttons > 20);
    BButton* any = win.findChild<BButton*>();
    any->setToolTip("Changed");
    QCOMPARE(QAccessible::queryAccessibleInterface(any)->text(QAccessible::Name), QString("Changed"));
    QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join("\n")));
  }
};

QTEST_MAIN(TstAccess)
#include "tst_access.moc"
