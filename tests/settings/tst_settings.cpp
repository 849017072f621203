// The settings page over a database of its own: what it shows of the stored settings, that
// building it writes nothing, what each control writes, the night window as the download list
// gets it, the buffer slider, the language and reset prompts, and the page in English and in
// Farsi.
#include "support/Desktop.h"
#include "support/Dialogs.h"
#include "support/FakeShell.h"
#include "support/TestEnv.h"
#include "downloads/SDownloads.h"
#include "library/WSide.h"
#include "settings/SSettings.h"
#include "window/BButton.h"
#include "window/WSlider.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTest>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>
#include <memory>

using Act = std::function<void(SSettings*)>;
using Rows = QList<QPair<QString, QByteArray>>;
using Move = std::function<void(WSlider*)>;
Q_DECLARE_METATYPE(Act)
Q_DECLARE_METATYPE(Move)

namespace {

// Every key with a value other than its default.
const Rows kEveryKey = {{"plang", "English"}, {"pcont", "0"},
                        {"ppause", "1"},      {"dlfrom", "5"},
                        {"dltill", "8"},      {"pcache", "100"},
                        {"vlow", "1"},        {"vgpu", "1"},
                        {"vquality", "2"},    {"adevice", "Gone Device"},
                        {"asample", "Int16"}, {"arate", "22050"},
                        {"amono", "1"},       {"aamp", "1"}};

QStringList Items(QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

QStringList Hours(int first, int last) {
  QStringList hours;
  for (int h = first; h <= last; ++h) hours << QString("%1:00").arg(h, 2, 10, QChar('0'));
  return hours;
}

// The table as its rows stand, row ids included: a REPLACE of an equal value moves its row.
Rows Table() {
  Rows rows;
  QSqlQuery q("SELECT rowid, key, val FROM configs ORDER BY rowid");
  while (q.next())
    rows << qMakePair(q.value(0).toString() + " " + q.value(1).toString(),
                      q.value(2).toByteArray());
  return rows;
}

QByteArray Stored(const QString& key) {
  QSqlQuery q;
  q.prepare("SELECT val FROM configs WHERE key=?");
  q.addBindValue(key);
  q.exec();
  return q.next() ? q.value(0).toByteArray() : QByteArray();
}

// A form row as the user reads it: "# " a section title, "[ ] " a check box, "( ) " a push
// button, "label: Kind" a labelled control; a note is its text.
QString Row(QFormLayout* form, int row) {
  auto text = [](QWidget* w) -> QString {
    if (auto* l = qobject_cast<QLabel*>(w))
      return (l->objectName() == "sect" ? "# " : "") + l->text().remove("<div>").remove("</div>");
    if (auto* c = qobject_cast<QCheckBox*>(w)) return "[ ] " + c->text();
    if (auto* b = qobject_cast<QPushButton*>(w)) return "( ) " + b->text();
    return w->metaObject()->className();
  };
  auto item = [&](QLayoutItem* i) { return i->widget() ? text(i->widget()) : "spacer"; };
  if (QLayoutItem* span = form->itemAt(row, QFormLayout::SpanningRole)) return item(span);
  QStringList parts;
  for (auto role : {QFormLayout::LabelRole, QFormLayout::FieldRole})
    if (QLayoutItem* i = form->itemAt(row, role)) parts << item(i);
  return parts.join(": ");
}

// A press, a drag and a release of the left button at the slider's positions of the values.
void Drag(WSlider* s, int from, int to, const std::function<void()>& whileDown) {
  auto x = [s](int value) {
    for (int px = 0; px < s->width(); ++px)
      if (QStyle::sliderValueFromPosition(s->minimum(), s->maximum(), px, s->width()) >= value)
        return px;
    return s->width() - 1;
  };
  const QPoint a(x(from), s->height() / 2), b(x(to), s->height() / 2);
  QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, a);
  QMouseEvent move(QEvent::MouseMove, b, s->mapToGlobal(b), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(s, &move);
  whileDown();
  QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, b);
}

}  // namespace

class TestSettings : public QObject {
  Q_OBJECT

  TestEnv env;
  QTranslator translator;
  Opener opener;
  // The list every page drives; it reads the time of 15 December 2026, 04:00.
  std::unique_ptr<SDownloads> list;

  // The stored settings replaced by rows, and the record loaded from them as at start-up.
  void Store(const Rows& rows) {
    QSqlQuery("DELETE FROM configs WHERE key NOT IN ('ver', 'plang')").exec();
    for (const auto& row : rows) CONFS->Update(row.first, row.second);
    delete CONFS;
    CONFS = new Configs;
    CONFS->Load();
  }

  std::unique_ptr<SSettings> Page() {
    auto page = std::make_unique<SSettings>(list.get());
    page->resize(350, 1100);
    page->show();
    return page;
  }

  // The window the list was given: its hours, the schedule-off notice and the Pause/Download
  // button.
  void Window(int from, int till) {
    QCOMPARE(list->from, from);
    QCOMPARE(list->offNotice->isHidden(), from != -1);
    QCOMPARE(list->pauseButton->isHidden(), from == -1);
    if (from != -1) QCOMPARE(list->till, till);
  }

  // The record agrees with the table: what the page assigned it also wrote.
  static void Mirrored() {
    Configs stored;
    stored.Load();
    const MediaConfs a = CONFS->Media(), b = stored.Media();
    QCOMPARE(a.vgpu, b.vgpu);
    QCOMPARE(a.vlow, b.vlow);
    QCOMPARE(a.vquality, b.vquality);
    QCOMPARE(a.pcache, b.pcache);
    QCOMPARE(a.arate, b.arate);
    QCOMPARE(a.amono, b.amono);
    QCOMPARE(a.aamp, b.aamp);
    QCOMPARE(a.adevice, b.adevice);
    QCOMPARE(a.asample, b.asample);
    QCOMPARE(CONFS->pcont, stored.pcont);
    QCOMPARE(CONFS->ppause, stored.ppause);
    QCOMPARE(CONFS->dlfrom, stored.dlfrom);
    QCOMPARE(CONFS->dltill, stored.dltill);
    QCOMPARE(CONFS->plang, stored.plang);
  }

private slots:
  void initTestCase() {
    Main::Frame(*qobject_cast<QApplication*>(qApp));
    QVERIFY(env.Open());
    CONFS->plang = "English";
    Main::Translate(translator);
    QVERIFY(CONFS->ltr);
    QDesktopServices::setUrlHandler("https", &opener, "Open");
    list = std::make_unique<SDownloads>();
    list->night.clock = [] { return QDateTime(QDate(2026, 12, 15), QTime(4, 0)); };
  }

  void cleanupTestCase() { list.reset(); }

  // Start-up has always chosen a language.
  void init() { Store({{"plang", "English"}}); }

  void buildingWritesNothing_data() {
    QTest::addColumn<Rows>("rows");
    QTest::newRow("defaults") << Rows{};
    QTest::newRow("every key") << kEveryKey;
    QTest::newRow("hours out of range") << Rows{{"dlfrom", "30"}, {"dltill", "31"}};
    QTest::newRow("window to midnight") << Rows{{"dlfrom", "23"}, {"dltill", "24"}};
  }
  void buildingWritesNothing() {
    QFETCH(Rows, rows);
    Store(rows);
    const Rows before = Table();
    QFile db(env.Data() + "/kv5.db");
    QVERIFY(db.open(QIODevice::ReadOnly));
    const QByteArray bytes = db.readAll();
    db.close();
    auto page = Page();
    QCOMPARE(Table(), before);
    QVERIFY(db.open(QIODevice::ReadOnly));
    QVERIFY(db.readAll() == bytes);
  }

  void showsTheStoredValues() {
    Store(kEveryKey);
    auto page = Page();
    QCOMPARE(page->language->currentText(), QString("English"));
    // Each language in its own script, as the first-run choice shows it.
    QCOMPARE(Items(page->language), QStringList({"English", "فارسی"}));
    QVERIFY(!page->pcont->isChecked());
    QVERIFY(page->ppause->isChecked());
    QCOMPARE(page->from->currentText(), QString("05:00"));
    QVERIFY(page->till->isEnabled());
    QCOMPARE(Items(page->till), Hours(6, 24));
    QCOMPARE(page->till->currentText(), QString("08:00"));
    // 100 is stored and used; the slider ends at 99.
    QCOMPARE(page->buffer->text(), QString("Buffer 100MB"));
    QVERIFY(page->buffer->fontMetrics().horizontalAdvance(page->buffer->text()) <=
            page->buffer->contentsRect().width());
    QCOMPARE(page->pcache->value(), 99);
    QVERIFY(page->vlow->isChecked());
    QVERIFY(page->vgpu->isChecked());
    QVERIFY(!page->quality[0]->isChecked() && page->quality[1]->isChecked() &&
            !page->quality[2]->isChecked());
    // A device that is gone plays on the default one.
    QCOMPARE(page->device->currentIndex(), 0);
    QCOMPARE(page->device->currentText(), QString("Default Output Device"));
    QCOMPARE(page->sample->currentText(), QString("Int16"));
    QCOMPARE(page->rate->currentText(), QString("22050 Hz"));
    QVERIFY(page->amono->isChecked());
    QVERIFY(page->aamp->isChecked());
  }

  void layout() {
    auto page = Page();
    QCOMPARE(page->title->text(), QString("Settings"));
    QCOMPARE(page->help->toolTip(), QString("Settings Help"));
    QCOMPARE(page->help->size(), QSize(30, 30));
    QCOMPARE(page->help->iconSize(), QSize(18, 18));
    page->help->click();
    QCOMPARE(opener.urls, QStringList("https://" + domain + "/player/help/setting"));
    opener.urls.clear();

    auto* form = qobject_cast<QFormLayout*>(page->content->layout());
    QVERIFY(form);
    QStringList rows;
    for (int i = 0; i < form->rowCount(); ++i) rows << Row(form, i);
    const QString next = "Takes effect from the next video or audio that starts.";
    QCOMPARE(rows, QStringList({"# General Settings",
                                "Language: QComboBox",
                                "[ ] Continue Playback On Video Start",
                                "[ ] Pause and Resume on Window Focus",
                                "# Night Download",
                                "From: QComboBox",
                                "Till: QComboBox",
                                "Application must be open during this period.",
                                "# Network Settings",
                                "Buffer 2MB: WSlider",
                                "[ ] Download Low Complexity File",
                                next,
                                "# Video Settings",
                                "[ ] Render Video Using GPU",
                                "Quality: QGroupBox",
                                "Takes effect from the next course that is opened.",
                                "# Audio Settings",
                                "Output: QComboBox",
                                "Sample Type: QComboBox",
                                "Sample Rate: QComboBox",
                                "[ ] Mono Audio",
                                "[ ] Amplify Audio",
                                next,
                                "( ) Reset Application Database",
                                "spacer"}));
    QCOMPARE(form->contentsMargins(), QMargins(15, 15, 15, 15));
    QCOMPARE(form->horizontalSpacing(), 15);
    QCOMPARE(form->verticalSpacing(), 10);
    QCOMPARE(form->fieldGrowthPolicy(), QFormLayout::AllNonFixedFieldsGrow);
    QList<QLabel*> sections;
    for (QLabel* l : page->content->findChildren<QLabel*>("sect")) sections << l;
    QCOMPARE(sections.size(), 5);
    // The style sheet's border and margin are added below what the page sets.
    const int below = sections[0]->contentsMargins().bottom();
    QVERIFY(below >= 5);
    QCOMPARE(sections[0]->contentsMargins(), QMargins(0, 0, 0, below));
    for (int i = 1; i < sections.size(); ++i)
      QCOMPARE(sections[i]->contentsMargins(), QMargins(0, 15, 0, below));

    QCOMPARE(Items(page->language), QStringList({"English", "فارسی"}));
    QCOMPARE(Items(page->from), QStringList("Off") + Hours(0, 23));
    QCOMPARE(Items(page->till), QStringList("Off"));
    QVERIFY(!page->till->isEnabled());
    QCOMPARE(Items(page->sample), QStringList({"Auto", "Float", "Int16", "Int32", "UInt8"}));
    QCOMPARE(Items(page->rate),
             QStringList({"Auto", "48000 Hz", "44100 Hz", "32000 Hz", "24000 Hz", "22050 Hz",
                          "16000 Hz", "12000 Hz", "11025 Hz", "8000 Hz"}));
    QCOMPARE(page->device->itemText(0), QString("Default Output Device"));
    // A long device name does not widen the page.
    const int hint = page->device->sizeHint().width();
    page->device->addItem(QString(200, 'x'));
    QCOMPARE(page->device->sizeHint().width(), hint);
    page->device->removeItem(page->device->count() - 1);
    for (QComboBox* box : page->content->findChildren<QComboBox*>()) {
      QCOMPARE(box->layoutDirection(), Qt::LeftToRight);
      QCOMPARE(box->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
      QCOMPARE(box->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    }
    QCOMPARE(page->pcache->minimum(), 1);
    QCOMPARE(page->pcache->maximum(), 99);
    QCOMPARE(page->pcache->layoutDirection(), Qt::LeftToRight);
    QVERIFY(page->buffer->width() >= 70);
    QCOMPARE(page->buffer->minimumWidth(), page->buffer->maximumWidth());
    QCOMPARE(page->reset->objectName(), QString("reset"));
    QVERIFY(page->reset->isFlat());
    // Fields reach the page's right edge, less its margin.
    const QRect field = page->language->geometry();
    QCOMPARE(field.right(), page->content->width() - 15 - 1);
    Shot(page.get(), "settings-en.png");
  }

  void controlsWrite_data() {
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<Act>("act");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("val");
    QTest::newRow("continue off") << Rows{} << Act([](SSettings* p) { p->pcont->click(); })
                                  << "pcont" << QByteArray("0");
    QTest::newRow("pause on focus")
        << Rows{} << Act([](SSettings* p) { p->ppause->click(); }) << "ppause" << QByteArray("1");
    QTest::newRow("low complexity")
        << Rows{} << Act([](SSettings* p) { p->vlow->click(); }) << "vlow" << QByteArray("1");
    QTest::newRow("gpu") << Rows{} << Act([](SSettings* p) { p->vgpu->click(); }) << "vgpu"
                         << QByteArray("1");
    QTest::newRow("gpu off") << Rows{{"vgpu", "1"}} << Act([](SSettings* p) { p->vgpu->click(); })
                             << "vgpu" << QByteArray("0");
    QTest::newRow("medium") << Rows{} << Act([](SSettings* p) { p->quality[1]->click(); })
                            << "vquality" << QByteArray("2");
    QTest::newRow("low") << Rows{} << Act([](SSettings* p) { p->quality[2]->click(); })
                         << "vquality" << QByteArray("3");
    QTest::newRow("high again") << Rows{{"vquality", "3"}}
                                << Act([](SSettings* p) { p->quality[0]->click(); }) << "vquality"
                                << QByteArray("1");
    QTest::newRow("sample type") << Rows{}
                                 << Act([](SSettings* p) { p->sample->setCurrentText("UInt8"); })
                                 << "asample" << QByteArray("UInt8");
    QTest::newRow("sample type auto") << Rows{{"asample", "Float"}} << Act([](SSettings* p) {
      p->sample->setCurrentText("Auto");
    }) << "asample" << QByteArray("Auto");
    QTest::newRow("sample rate") << Rows{}
                                 << Act([](SSettings* p) { p->rate->setCurrentText("11025 Hz"); })
                                 << "arate" << QByteArray("11025");
    QTest::newRow("sample rate auto")
        << Rows{{"arate", "44100"}} << Act([](SSettings* p) { p->rate->setCurrentText("Auto"); })
        << "arate" << QByteArray("0");
    QTest::newRow("mono") << Rows{} << Act([](SSettings* p) { p->amono->click(); }) << "amono"
                          << QByteArray("1");
    QTest::newRow("amplify") << Rows{} << Act([](SSettings* p) { p->aamp->click(); }) << "aamp"
                             << QByteArray("1");
    // The default entry is what the engine finds no device by, so it plays on the default.
    QTest::newRow("default device") << Rows{{"adevice", "Gone Device"}} << Act([](SSettings* p) {
      p->device->addItem("Another");
      p->device->setCurrentText("Another");
      p->device->setCurrentIndex(0);
    }) << "adevice" << QByteArray("Default Output Device");
  }
  void controlsWrite() {
    QFETCH(Rows, rows);
    QFETCH(Act, act);
    QFETCH(QString, key);
    Store(rows);
    auto page = Page();
    act(page.get());
    QTEST(Stored(key), "val");
    Mirrored();
  }

  // The end hours at start-up: taken when they fit, corrected and written when they do not.
  void nightAtStart_data() {
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QStringList>("till");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("listFrom");
    QTest::addColumn<int>("listTill");
    QTest::newRow("off") << Rows{} << "Off" << QStringList("Off") << "Off" << QByteArray() << -1
                         << 0;
    QTest::newRow("kept") << Rows{{"dlfrom", "5"}, {"dltill", "8"}} << "05:00" << Hours(6, 24)
                          << "08:00" << QByteArray("8") << 5 << 8;
    QTest::newRow("to midnight") << Rows{{"dlfrom", "0"}, {"dltill", "24"}} << "00:00"
                                 << Hours(1, 24) << "24:00" << QByteArray("24") << 0 << 24;
    QTest::newRow("before the start") << Rows{{"dlfrom", "22"}, {"dltill", "6"}} << "22:00"
                                      << Hours(23, 24) << "23:00" << QByteArray("23") << 22 << 23;
    QTest::newRow("past midnight") << Rows{{"dlfrom", "5"}, {"dltill", "25"}} << "05:00"
                                   << Hours(6, 24) << "06:00" << QByteArray("6") << 5 << 6;
    // An hour that does not exist is not passed on: the schedule is off.
    QTest::newRow("start of 30") << Rows{{"dlfrom", "30"}, {"dltill", "8"}} << "Off"
                                 << QStringList("Off") << "Off" << QByteArray("8") << -1 << 0;
    QTest::newRow("start of 24") << Rows{{"dlfrom", "24"}} << "Off" << QStringList("Off") << "Off"
                                 << QByteArray() << -1 << 0;
  }
  void nightAtStart() {
    QFETCH(Rows, rows);
    QFETCH(QString, from);
    QFETCH(QStringList, till);
    Store(rows);
    auto page = Page();
    QCOMPARE(page->from->currentText(), from);
    QCOMPARE(page->till->isEnabled(), from != "Off");
    QCOMPARE(page->start, from == "Off" ? -1 : from.left(2).toInt());
    QCOMPARE(Items(page->till), till);
    QTEST(page->till->currentText(), "end");
    QTEST(Stored("dltill"), "stored");
    QFETCH(int, listFrom);
    QFETCH(int, listTill);
    Window(listFrom, listTill);
  }

  // The side panel's pages at start-up: the list has its window from the settings page, with
  // the stored hours checked.
  void startUp_data() {
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("listFrom");
    QTest::addColumn<int>("listTill");
    QTest::newRow("window") << Rows{{"dlfrom", "3"}, {"dltill", "7"}} << 3 << 7;
    QTest::newRow("end corrected") << Rows{{"dlfrom", "3"}, {"dltill", "2"}} << 3 << 4;
    QTest::newRow("start of 30") << Rows{{"dlfrom", "30"}, {"dltill", "31"}} << -1 << 0;
  }
  void startUp() {
    QFETCH(Rows, rows);
    QFETCH(int, listFrom);
    QFETCH(int, listTill);
    Store(rows);
    WSide side;
    side.Init();
    QCOMPARE(side.downloads->from, listFrom);
    QCOMPARE(side.downloads->offNotice->isHidden(), listFrom != -1);
    QCOMPARE(side.downloads->pauseButton->isHidden(), listFrom == -1);
    if (listFrom != -1) QCOMPARE(side.downloads->till, listTill);
  }

  void fromTwentyTwo() {
    Store({{"dltill", "6"}});
    auto page = Page();
    page->from->setCurrentText("22:00");
    QCOMPARE(Items(page->till), Hours(23, 24));
    QCOMPARE(page->till->currentText(), QString("23:00"));
    QVERIFY(page->till->isEnabled());
    QCOMPARE(Stored("dlfrom"), QByteArray("22"));
    QCOMPARE(Stored("dltill"), QByteArray("23"));
    QCOMPARE(page->start, 22);
    Window(22, 23);
    Mirrored();
  }

  void fromFiveKeepsEight() {
    Store({{"dltill", "8"}});
    auto page = Page();
    page->from->setCurrentText("05:00");
    QCOMPARE(Items(page->till), Hours(6, 24));
    QCOMPARE(page->till->currentText(), QString("08:00"));
    QCOMPARE(Stored("dlfrom"), QByteArray("5"));
    QCOMPARE(Stored("dltill"), QByteArray("8"));
    Window(5, 8);
    // 05:00 to 08:00 of the list's day: at 04:00 it opens next at five, and it is open until
    // eight.
    const QDate day(2026, 12, 15);
    QCOMPARE(list->night.Check().opens, QDateTime(day, QTime(5, 0)));
    QVERIFY(!list->inWindow);
    NightWindow at = list->night;
    for (const auto& [time, inside] :
         {std::make_pair(QTime(5, 0, 1), true), std::make_pair(QTime(7, 59, 59), true),
          std::make_pair(QTime(8, 0, 1), false)}) {
      at.clock = [day, time = time] { return QDateTime(day, time); };
      QCOMPARE(at.Check().inside, inside);
    }
    Mirrored();
  }

  void fromOff() {
    Store({{"dlfrom", "5"}, {"dltill", "8"}});
    auto page = Page();
    page->from->setCurrentText("Off");
    QVERIFY(!page->till->isEnabled());
    // Till keeps its entries for the next hour chosen.
    QCOMPARE(Items(page->till), Hours(6, 24));
    QCOMPARE(Stored("dlfrom"), QByteArray("-1"));
    QCOMPARE(Stored("dltill"), QByteArray("8"));
    QCOMPARE(page->start, -1);
    Window(-1, 0);
    // On again: the end hour stored before comes back.
    page->from->setCurrentText("04:00");
    QCOMPARE(page->till->currentText(), QString("08:00"));
    QVERIFY(page->till->isEnabled());
    Window(4, 8);
    Mirrored();
  }

  void tillChanged() {
    Store({{"dlfrom", "5"}, {"dltill", "8"}});
    auto page = Page();
    page->till->setCurrentText("24:00");
    QCOMPARE(Stored("dltill"), QByteArray("24"));
    QCOMPARE(Stored("dlfrom"), QByteArray("5"));
    Window(5, 24);
    Mirrored();
  }

  // The buffer slider shows its handle without the pointer or the keys on it: ink above and
  // below the 2-pixel band where the value is, and nowhere else.
  void bufferHandle() {
    Store({{"pcache", "50"}});
    auto page = Page();
    WSlider* s = page->pcache;
    QVERIFY(!s->hasFocus());
    const QImage shot = s->grab().toImage();
    const int band = s->height() / 2 - 1;
    QVector<int> columns;
    for (int x = 0; x < shot.width(); ++x)
      for (int y : {band - 3, band + 4})
        // The accent blue of the played part, "#369ecc", and not the grey around it.
        if (qBlue(shot.pixel(x, y)) - qRed(shot.pixel(x, y)) > 80) columns << x;
    QVERIFY(!columns.isEmpty());
    const int at = s->width() * (50 - 1) / (99 - 1);
    QVERIFY2(
        qAbs(columns.first() - at) <= 8 && qAbs(columns.last() - at) <= 8,
        qPrintable(
            QString("%1 to %2, the value at %3").arg(columns.first()).arg(columns.last()).arg(at)));
  }

  // The label follows the drag; the buffer is written once, on release.
  void bufferOnRelease() {
    auto page = Page();
    WSlider* s = page->pcache;
    QCOMPARE(page->buffer->text(), QString("Buffer 2MB"));
    Drag(s, 10, 40, [&] {
      QVERIFY(s->isSliderDown());
      QCOMPARE(s->value(), 40);
      QCOMPARE(page->buffer->text(), QString("Buffer 40MB"));
      QCOMPARE(CONFS->pcache, 2);
      QCOMPARE(Stored("pcache"), QByteArray());
    });
    QCOMPARE(Stored("pcache"), QByteArray("40"));
    QCOMPARE(CONFS->pcache, 40);
    // The wheel scrolls the page; the slider, which would have nothing to release, stays.
    const QPointF at(s->width() / 2, s->height() / 2);
    QWheelEvent wheel(at, QPointF(s->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(s, &wheel);
    QCOMPARE(s->value(), 40);
    QCOMPARE(page->buffer->text(), QString("Buffer 40MB"));
    QCOMPARE(Stored("pcache"), QByteArray("40"));
  }

  // The keys and assistive technology move the slider without a release: each change is
  // written as it happens.
  void bufferWithoutMouse_data() {
    QTest::addColumn<Move>("move");
    QTest::addColumn<int>("value");
    auto key = [](Qt::Key k) { return [k](WSlider* s) { QTest::keyClick(s, k); }; };
    QTest::newRow("right") << Move(key(Qt::Key_Right)) << 3;
    QTest::newRow("left") << Move(key(Qt::Key_Left)) << 1;
    QTest::newRow("page up") << Move(key(Qt::Key_PageUp)) << 12;
    QTest::newRow("end") << Move(key(Qt::Key_End)) << 99;
    QTest::newRow("home") << Move(key(Qt::Key_Home)) << 1;
    QTest::newRow("assistive technology") << Move([](WSlider* s) {
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(s);
      QVERIFY(a && a->valueInterface());
      a->valueInterface()->setCurrentValue(40);
    }) << 40;
  }
  void bufferWithoutMouse() {
    QFETCH(Move, move);
    QFETCH(int, value);
    auto page = Page();
    page->pcache->setFocus();
    move(page->pcache);
    QCOMPARE(page->pcache->value(), value);
    QCOMPARE(page->buffer->text(), QString("Buffer %1MB").arg(value));
    QCOMPARE(Stored("pcache"), QByteArray::number(value));
    Mirrored();
  }

  // A stored 100 stays until the user really moves the slider.
  void bufferOfAHundred() {
    Store({{"pcache", "100"}});
    auto page = Page();
    QCOMPARE(page->buffer->text(), QString("Buffer 100MB"));
    Drag(page->pcache, 50, 50, [] {});
    QCOMPARE(Stored("pcache"), QByteArray("50"));
  }

  // Later: the new language is stored, the screen keeps the old one until the next start.
  void languageLater() {
    auto page = Page();
    page->language->setCurrentText("فارسی");
    WDialog* d = Dialogs::Open();
    QVERIFY(d);
    // The English catalogue has no text for these keys.
    QCOMPARE(Dialogs::Message(d), QString("<div>Language Change Restart.</div>"));
    QCOMPARE(Dialogs::Buttons(d), QStringList({"Later", "Restart"}));
    QCOMPARE(Stored("plang"), QByteArray("Farsi"));
    QCOMPARE(CONFS->plang, QString("Farsi"));
    QVERIFY(Dialogs::Press(d, "Later"));
    QTRY_VERIFY(!Dialogs::Open());
    QVERIFY(page->isVisible());
    QCOMPARE(page->title->text(), QString("Settings"));
    QCOMPARE(QObject::tr("direction"), QString("ltr"));
    // A page built now still speaks English.
    auto again = Page();
    QCOMPARE(again->title->text(), QString("Settings"));
    QCOMPARE(again->language->currentText(), QString("فارسی"));
  }

  void resetCancel() {
    Store(kEveryKey);
    auto page = Page();
    QFile db(env.Data() + "/kv5.db");
    QVERIFY(db.open(QIODevice::ReadOnly));
    const QByteArray bytes = db.readAll();
    db.close();
    page->reset->click();
    WDialog* d = Dialogs::Open();
    QCOMPARE(Dialogs::Message(d),
             QString("<div>Resetting the program deletes all registered courses, but it wont "
                     "delete the files. Are you sure to reset the program?</div>"));
    QCOMPARE(Dialogs::Buttons(d), QStringList({"Cancel", "Reset DB"}));
    QVERIFY(Dialogs::Press(d, "Cancel"));
    QTRY_VERIFY(!Dialogs::Open());
    QVERIFY(db.open(QIODevice::ReadOnly));
    QVERIFY(db.readAll() == bytes);
    QCOMPARE(Stored("pcache"), QByteArray("100"));
  }

  // While the window refuses to end its playback (an exam attempt runs), Reset and Restart go no
  // further than asking it: the library stays as it is, and nothing is stored for a next
  // instance.
  void leaveRefused() {
    Store(kEveryKey);
    FakeShell shell;
    shell.lets = false;
    SSettings page(list.get(), &shell);
    page.show();
    QFile db(env.Data() + "/kv5.db");
    QVERIFY(db.open(QIODevice::ReadOnly));
    const QByteArray bytes = db.readAll();
    db.close();
    page.reset->click();
    QVERIFY(Dialogs::Press(Dialogs::Open(), "Reset DB"));
    QCOMPARE(shell.leaves, 1);
    const QByteArray rate = Stored("prate");
    CONFS->prate = rate.toInt() + 1;
    page.Restart();
    QCOMPARE(shell.leaves, 2);
    QCOMPARE(Stored("prate"), rate);
    CONFS->prate = rate.toInt();
    QVERIFY(page.isVisible());
    QVERIFY(db.open(QIODevice::ReadOnly));
    QVERIFY(db.readAll() == bytes);
  }

  // Last: the Farsi catalogue replaces the English one. The page is mirrored, its combo boxes
  // and the slider are not.
  void farsi() {
    QCoreApplication::removeTranslator(&translator);
    CONFS->plang = "Farsi";
    QTranslator farsi;
    Main::Translate(farsi);
    QVERIFY(!CONFS->ltr);
    auto page = std::make_unique<SSettings>(list.get());
    page->setLayoutDirection(Qt::RightToLeft);
    page->resize(350, 1100);
    page->show();
    QCOMPARE(page->title->text(), QString("تنظیمات"));
    QCOMPARE(page->buffer->text(), QString("بافر 2MB"));
    // Hours as times of day and rates with their unit, read after the number.
    QCOMPARE(page->from->itemText(4), QString("03:00"));
    QCOMPARE(page->rate->itemText(1), QChar(0x200F) + QString("48000 هرتز"));
    auto* form = qobject_cast<QFormLayout*>(page->content->layout());
    QWidget* label = form->labelForField(page->language);
    QCOMPARE(qobject_cast<QLabel*>(label)->text(), QString("زبان"));
    // The label on the right, the field on its left.
    QVERIFY(label->geometry().left() > page->language->geometry().right());
    QCOMPARE(page->language->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(page->pcache->layoutDirection(), Qt::LeftToRight);
    QVERIFY(page->pcont->geometry().right() == page->content->width() - 15 - 1);
    Shot(page.get(), "settings-fa.png");
    QCoreApplication::removeTranslator(&farsi);
  }

private:
  // The page in a side panel of its own, tall enough for all of it; the picture is kept under
  // ORVANE_SHOTS when that names a folder.
  static void Shot(SSettings* page, const QString& name) {
    WSide side;
    side.setFixedSize(350, 1300);
    side.setLayoutDirection(page->layoutDirection());
    side.layout->addWidget(page);
    side.show();
    QCoreApplication::processEvents();
    const bool whole = !page->scroll->verticalScrollBar()->isVisible();
    const QImage shot = side.grab().toImage();
    side.layout->removeWidget(page);
    page->setParent(nullptr);
    QVERIFY(whole);
    // The panel's own colour, not the page's: the page is transparent over it.
    QCOMPARE(shot.pixelColor(340, 1290), QColor("#414141"));
    const QString dir = qEnvironmentVariable("ORVANE_SHOTS");
    if (!dir.isEmpty()) QVERIFY(shot.save(dir + "/" + name));
  }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
