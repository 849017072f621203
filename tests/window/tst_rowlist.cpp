// The lazily made list body under a real scroll area: 2,000 rows of five different heights,
// only those near the view made, the view held still while rows above it are measured, the
// keyboard reaching rows never made, the filter.
#include "window/Rows.h"
#include "window/WRowList.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

const int kRows = 2000;

// Rows 0 to 99 hold one line, the others one to five: what was measured first says little about
// the rest.
int Lines(int i) { return i < 100 ? 1 : 1 + i % 5; }

class Row : public QWidget {
public:
  explicit Row(int index) : index(index) {
    Rows::Make(this, QString::number(index));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QStringList lines;
    for (int l = 0; l < Lines(index); ++l) lines << QString("row %1 line %2").arg(index).arg(l);
    auto* label = new QLabel(lines.join('\n'));
    label->setWordWrap(true);
    layout->addWidget(label);
  }
  const int index;

protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::KeyPress && Rows::Key(this, static_cast<QKeyEvent*>(e), [] {}, {}))
      return true;
    return QWidget::event(e);
  }
};

}  // namespace

class TstRowList : public QObject {
  Q_OBJECT

  QScrollArea* area = nullptr;
  WRowList* list = nullptr;
  int made = 0;

  QList<Row*> Shown() const {
    QList<Row*> out;
    for (Row* r : list->findChildren<Row*>(QString(), Qt::FindDirectChildrenOnly))
      if (r->isVisible()) out << r;
    std::sort(out.begin(), out.end(), [](Row* a, Row* b) { return a->index < b->index; });
    return out;
  }
  QScrollBar* Bar() const { return area->verticalScrollBar(); }
  // The shown rows lie one after the other, each as tall as its contents want.
  void Contiguous() {
    const QList<Row*> rows = Shown();
    QVERIFY(!rows.isEmpty());
    for (int i = 1; i < rows.size(); ++i) {
      if (rows[i]->index != rows[i - 1]->index + 1) continue;
      QCOMPARE(rows[i]->y(), rows[i - 1]->geometry().bottom() + 1 + 15);
    }
    for (Row* r : rows) QCOMPARE(r->height(), r->heightForWidth(r->width()));
  }
  // The first row reaching into the view.
  Row* Top() const {
    for (Row* r : Shown())
      if (r->mapTo(area->viewport(), QPoint(0, r->height())).y() > 0) return r;
    return nullptr;
  }

private slots:
  void init() {
    made = 0;
    area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list = new WRowList(
        kRows,
        [this](int i) {
          ++made;
          return new Row(i);
        },
        15, 15);
    area->setWidget(list);
    area->resize(320, 400);
    area->show();
    QVERIFY(QTest::qWaitForWindowExposed(area));
  }
  void cleanup() { delete area; }

  void onlyNearTheView() {
    QCOMPARE(list->Count(), kRows);
    QCOMPARE(Shown().first()->index, 0);
    // The view and a view's height below it, with one-line rows of about 20 pixels; those
    // out of sight are made right after the first paint.
    QTRY_VERIFY(Shown().last()->geometry().bottom() + 1 + 15 >= 2 * area->viewport()->height());
    QVERIFY2(Shown().size() < 60, qPrintable(QString::number(Shown().size())));
    Contiguous();

    // To the end: the scroll range follows the measurements until the last row sits at the
    // bottom.
    for (int i = 0; i < 20 && Shown().last()->index != kRows - 1; ++i) {
      Bar()->setValue(Bar()->maximum());
      QCoreApplication::processEvents();
    }
    Bar()->setValue(Bar()->maximum());
    QCOMPARE(Shown().last()->index, kRows - 1);
    QCOMPARE(Shown().last()->geometry().bottom() + 1 + 15, list->height());
    Contiguous();
    QCoreApplication::processEvents();
    // The rows left behind are gone, and far fewer were ever made than there are.
    QVERIFY(list->findChildren<Row*>(QString(), Qt::FindDirectChildrenOnly).size() < 120);
    QVERIFY2(made < 300, qPrintable(QString::number(made)));
  }

  // Scrolling up into rows never measured (taller than the estimate) moves only by the scroll.
  void holdsTheView() {
    Bar()->setValue(Bar()->maximum() / 2);
    QCoreApplication::processEvents();
    for (int step = 0; step < 30; ++step) {
      Row* top = Top();
      QVERIFY(top);
      const QPointer<Row> held = top;
      const int was = top->mapTo(area->viewport(), QPoint(0, 0)).y();
      Bar()->setValue(Bar()->value() - 37);
      QVERIFY(held);
      QCOMPARE(held->mapTo(area->viewport(), QPoint(0, 0)).y(), was + 37);
      Contiguous();
    }
  }

  void keys() {
    auto press = [](int key) {
      QWidget* w = QApplication::focusWidget();
      QVERIFY(w);
      QTest::keyClick(w, Qt::Key(key));
    };
    Row* first = Shown().first();
    area->activateWindow();
    first->setFocus();
    QVERIFY(first->hasFocus());
    const auto focused = [] { return dynamic_cast<Row*>(QApplication::focusWidget()); };
    press(Qt::Key_End);
    QVERIFY(focused());
    QCOMPARE(focused()->index, kRows - 1);
    QVERIFY(focused()->visibleRegion().boundingRect().height() == focused()->height());
    press(Qt::Key_Up);
    QCOMPARE(focused()->index, kRows - 2);
    press(Qt::Key_Home);
    QCOMPARE(focused()->index, 0);
    QCOMPARE(Bar()->value(), 0);

    // The focused row stays when the view goes far away.
    Bar()->setValue(Bar()->maximum());
    QCoreApplication::processEvents();
    QVERIFY(focused() && focused()->index == 0);

    list->Filter([](int i) { return i % 2 == 0; });
    press(Qt::Key_Down);
    QCOMPARE(focused()->index, 2);
  }

  // A filter that keeps rows never made shows those in sight at once, before any paint, and
  // makes the ones just below the view only once it has been painted.
  void sightFirst() {
    list->Filter([](int i) { return i % 100 == 57; });
    const int view = area->viewport()->height();
    QList<Row*> now = Shown();
    QVERIFY(!now.isEmpty());
    QCOMPARE(now.first()->index, 57);
    for (Row* r : now) QVERIFY2(r->y() < view, qPrintable(QString::number(r->index)));
    QTRY_VERIFY(Shown().size() > now.size());
    QVERIFY(Shown().last()->geometry().bottom() + 1 + 15 >= 2 * view);
    Contiguous();
  }

  void filter() {
    const int tall = list->minimumHeight();
    list->Filter([](int i) { return i % 100 == 7; });
    QCOMPARE(list->Kept(), kRows / 100);
    QVERIFY(list->minimumHeight() < tall / 10);
    QCOMPARE(Shown().first()->index, 7);
    for (Row* r : Shown()) QCOMPARE(r->index % 100, 7);
    Contiguous();
    QCOMPARE(list->Row(8), nullptr);
    QCOMPARE(static_cast<Row*>(list->Row(1907))->index, 1907);

    // Showing every row again keeps the first row shown where it was.
    list->Filter([](int) { return true; });
    QCOMPARE(list->Kept(), kRows);
    QCOMPARE(Top()->index, 7);
    Contiguous();
  }
};

QTEST_MAIN(TstRowList)
#include "tst_rowlist.moc"
