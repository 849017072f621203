// What assistive technology hears: every button of the window, its side-panel pages included,
// has a name, and icon buttons say what their tooltip says as their name and description, also
// after it changed; the sliders tell their value in seconds, percent or speed; exam options
// are named by their text.
#include "support/TestEnv.h"

#include "exams/WQuestion.h"
#include "window/BButton.h"
#include "window/WFoot.h"
#include "window/WGain.h"
#include "window/WMain.h"
#include "window/WRate.h"
#include "window/WSlider.h"
#include "window/Win.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRadioButton>
#include <QRandomGenerator>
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
      if (auto* icon = qobject_cast<BButton*>(b)) {
        QVERIFY(!icon->toolTip().isEmpty());
        QCOMPARE(a->text(QAccessible::Name), icon->toolTip());
        QCOMPARE(a->text(QAccessible::Description), icon->toolTip());
      }
    }
    QVERIFY(buttons > 20);
    BButton* any = win.findChild<BButton*>();
    any->setToolTip("Changed");
    QCOMPARE(QAccessible::queryAccessibleInterface(any)->text(QAccessible::Name), QString("Changed"));
    QCOMPARE(QAccessible::queryAccessibleInterface(any)->text(QAccessible::Description),
             QString("Changed"));
    QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join("\n")));
  }

  // The bars' sliders: value, range and step in the unit a user knows, the value's text, and
  // a value set through the interface lands on the slider.
  void slidersTellTheirValue_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("told");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("set");
    QTest::addColumn<int>("landed");
    // A ten-minute media at 1:05; the seek bar steps by ten seconds.
    QTest::newRow("seek") << "seek" << 65 << "Seek" << 65.0 << 0.0 << 600.0 << "1:05" << 300.0
                          << 300;
    QTest::newRow("seek at the start")
        << "seek" << 0 << "Seek" << 0.0 << 0.0 << 600.0 << "0:00" << 0.0 << 0;
    QTest::newRow("volume") << "gain" << 30 << "Volume" << 30.0 << 0.0 << 100.0 << "30%" << 75.0
                            << 75;
    // Speed steps 0..35 are 0.5x..4.0x.
    QTest::newRow("speed") << "rate" << 10 << "Speed" << 1.5 << 0.5 << 4.0 << "1.5x" << 2.0 << 15;
    QTest::newRow("speed slowest")
        << "rate" << 0 << "Speed" << 0.5 << 0.5 << 4.0 << "0.5x" << 4.0 << 35;
  }
  void slidersTellTheirValue() {
    QFETCH(QString, which);
    QFETCH(int, value);
    QFETCH(QString, name);
    QFETCH(double, told);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(QString, text);
    QFETCH(double, set);
    QFETCH(int, landed);
    CONFS->pratea = true;  // no notice for fast speeds here
    Win win;
    WFoot* foot = win.main->foot;
    WSlider* s = which == "seek"   ? foot->seek
                 : which == "gain" ? foot->gain->slider
                                   : foot->rate->slider;
    if (s == foot->seek) s->setMaximum(600);
    s->setValue(value);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(s);
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::Slider);
    QCOMPARE(a->text(QAccessible::Name), name);
    QCOMPARE(a->text(QAccessible::Value), text);
    QAccessibleValueInterface* v = a->valueInterface();
    QVERIFY(v);
    QCOMPARE(v->currentValue().toDouble(), told);
    QCOMPARE(v->minimumValue().toDouble(), minimum);
    QCOMPARE(v->maximumValue().toDouble(), maximum);
    QVERIFY(v->minimumStepSize().toDouble() > 0);
    v->setCurrentValue(set);
    QCOMPARE(s->value(), landed);
  }

  // An exam option is a radio button beside a label: the radio carries the option's text, its
  // markup left out.
  void examOptionsHaveNames() {
    const QJsonObject q = QJsonDocument::fromJson(
                              R"({"_id":"0123456789abcdef01234567","desc":"Which?",
            "opts":["<b>Bold</b> one","Two &amp; three",""]})")
                              .object();
    QRandomGenerator random(7);
    WQuestion question(q, 1, QDir(), random);
    QStringList names;
    for (QRadioButton* r : question.findChildren<QRadioButton*>())
      names << QAccessible::queryAccessibleInterface(r)->text(QAccessible::Name);
    names.sort();
    QCOMPARE(names, QStringList({"", "Bold one", "Two & three"}));
  }
};

QTEST_MAIN(TstAccess)
#include "tst_access.moc"
