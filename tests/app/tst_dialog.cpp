/*
 * Checks WDialog's buttons, closing, size, place and dragging. Message with true shows the dialog
 * at once, and a dismissed one deletes itself later, from the event loop; those tests make it with
 * new and watch it through a QPointer. With false it stays hidden until exec, so it can live on
 * the stack.
 */
#include "app/WDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Takes the button by its place in the layout; i must be below the layout's count, as itemAt gives
// null past the end.
QPushButton* ButtonAt(WDialog* d, int i) {
  return qobject_cast<QPushButton*>(d->btns->itemAt(i)->widget());
}

// Drags w by (dx, dy) with the left button, as a user's mouse would.
void Drag(QWidget* w, QPoint from, QPoint by) {
  // The points are relative to w. Once the dialog has followed the move, the same local point lies
  // further along on the screen, so a release that moved the dialog again would show in its
  // position.
  QTest::mousePress(w, Qt::LeftButton, {}, from);
  QMouseEvent move(QEvent::MouseMove, from + by, w->mapToGlobal(from + by), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &move);
  QTest::mouseRelease(w, Qt::LeftButton, {}, from + by);
}

const QString kLong = QString("A long message that wraps over many lines. ").repeated(20);

}  // namespace

class TestDialog : public QObject {
  Q_OBJECT

private slots:
  void buttonsInCallOrder() {
    QStringList ran;
    auto* d = new WDialog(nullptr);
    d->Button("Delete", [&] { ran << "Delete"; })
        ->Button("Close", nullptr)
        ->Button("Open", [&] { ran << "Open"; })
        ->Message("Sure?", true);
    QCOMPARE(d->btns->count(), 3);
    QCOMPARE(ButtonAt(d, 0)->text(), QString("Delete"));
    QCOMPARE(ButtonAt(d, 1)->text(), QString("Close"));
    QCOMPARE(ButtonAt(d, 2)->text(), QString("Open"));
    QVERIFY(ButtonAt(d, 0)->x() < ButtonAt(d, 1)->x());
    QVERIFY(ButtonAt(d, 1)->x() < ButtonAt(d, 2)->x());

    // The action runs after the dialog closed; the dialog then deletes itself.
    QPointer<WDialog> alive(d);
    bool hiddenWhenRun = false;
    // click runs the action before it returns, so the flag can be checked without waiting.
    d->Button("Check", [&] { hiddenWhenRun = !alive->isVisible(); });
    ButtonAt(d, 3)->click();
    QVERIFY(hiddenWhenRun);
    QTRY_VERIFY(alive.isNull());
    QVERIFY(ran.isEmpty());
  }

  // Dismissed with Escape, an opened dialog deletes itself as after a button.
  void escapeDeletes() {
    auto* d = new WDialog(nullptr);
    d->Button("Close", nullptr)->Message("Bye", true);
    QPointer<WDialog> alive(d);
    QVERIFY(d->isVisible());
    QTest::keyClick(d, Qt::Key_Escape);
    QVERIFY(!d->isVisible());
    QTRY_VERIFY(alive.isNull());
  }

  void emptyActionOnlyCloses() {
    auto* d = new WDialog(nullptr);
    d->Button("Close", nullptr)->Message("Bye", true);
    QPointer<WDialog> alive(d);
    QVERIFY(d->isVisible());
    ButtonAt(d, 0)->click();
    // Closed but not yet deleted: the deletion waits for the event loop, which the next line runs.
    QVERIFY(!alive.isNull() && !d->isVisible());
    QTRY_VERIFY(alive.isNull());
  }

  void heightFollowsOpenMessage() {
    auto* d = new WDialog(nullptr);
    d->Button("OK", nullptr)->Message(kLong, true);
    QVERIFY(d->height() > 200);
    QCOMPARE(d->height(), d->body->height() + 40);
    d->close();
    d->deleteLater();
  }

  void heightOfRunDialog() {
    WDialog d(nullptr);
    // The action runs after the closing, so the result it sets is the one exec returns. The height
    // stays 120 for the text that takes an opened dialog past 200.
    d.Button("OK", [&d] { d.setResult(QDialog::Accepted); })->Message(kLong, false);
    QCOMPARE(d.height(), 120);
    // exec blocks, so the click is queued first and arrives inside its loop.
    QTimer::singleShot(0, &d, [&d] { ButtonAt(&d, 0)->click(); });
    QCOMPARE(d.exec(), int(QDialog::Accepted));
    QCOMPARE(d.height(), 120);
  }

  void closedRunDialogIsRejected() {
    WDialog d(nullptr);
    d.Button("OK", nullptr)->Message("x", false);
    QTimer::singleShot(0, &d, [&d] { ButtonAt(&d, 0)->click(); });
    QCOMPARE(d.exec(), int(QDialog::Rejected));
  }

  void centredOnParent() {
    QWidget parent;
    parent.setGeometry(100, 50, 901, 601);
    WDialog d(&parent);
    QCOMPARE(d.size(), QSize(330, 100));
    // Half of 901 by 601 is (450, 300), and the centre of a 330 by 100 rectangle is (164, 49) in
    // whole pixels. With the parent at (100, 50) the dialog belongs at (386, 301).
    QCOMPARE(d.pos() + QPoint(164, 49), parent.mapToGlobal(QPoint(450, 300)));
  }

  void dragging() {
    auto* d = new WDialog(nullptr);
    d->head->setText("Head");
    d->head->show();
    d->Button("OK", nullptr)->Message("Drag me", true);
    QPoint start = d->pos();
    Drag(d->head, QPoint(5, 5), QPoint(-10, 4));
    QCOMPARE(d->pos(), start + QPoint(-10, 4));
    start = d->pos();
    Drag(d->body, QPoint(10, 10), QPoint(30, 20));
    QCOMPARE(d->pos(), start + QPoint(30, 20));
    // A drag that begins on a button leaves the dialog where the last one put it.
    Drag(ButtonAt(d, 0), QPoint(5, 5), QPoint(40, 40));
    QCOMPARE(d->pos(), start + QPoint(30, 20));
    // A right-button press never starts a drag.
    QTest::mousePress(d->body, Qt::RightButton, {}, QPoint(10, 10));
    // Had the press begun a drag, this move would shift the dialog by (40, 40).
    QMouseEvent move(QEvent::MouseMove, QPoint(50, 50), d->body->mapToGlobal(QPoint(50, 50)),
                     Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(d->body, &move);
    QCOMPARE(d->pos(), start + QPoint(30, 20));
    delete d;
  }
};

QTEST_MAIN(TestDialog)
#include "tst_dialog.moc"
