#include "SSettings.h"

#include "app/Configs.h"
#include "app/Languages.h"
#include "app/WDialog.h"
#include "downloads/SDownloads.h"
#include "settings/AudioOutputs.h"
#include "settings/NightHours.h"
#include "window/BButton.h"
#include "window/MError.h"
#include "window/Shell.h"
#include "window/WSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QUrl>

namespace {

const QString kDefaultDevice = Configs::DefaultDevice;
const QStringList kSamples = {"Auto", "Float", "Int16", "Int32", "UInt8"};
const QStringList kRates = {"Auto",  "48000", "44100", "32000", "24000",
                            "22050", "16000", "12000", "11025", "8000"};

}  // namespace

SSettings::SSettings(SDownloads* downloads, Shell* shell) : downloads(downloads), shell(shell) {
  title->setText(tr("Settings"));
  help = new BButton("help", tr("Settings Help"), 18, 30);
  rowLayout->addWidget(help);
  connect(help, &QPushButton::clicked, this,
          [] { QDesktopServices::openUrl(MError::Help("setting")); });

  form = new QFormLayout(content);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  form->setContentsMargins(15, 15, 15, 15);
  form->setHorizontalSpacing(15);
  form->setVerticalSpacing(10);
  form->setLabelAlignment(Qt::AlignLeft);

  Section(tr("General Settings"));
  // Each language in its own script; the item's data is the name stored.
  language = Combo({});
  for (const QString& lang : Languages::kList.split('&'))
    language->addItem(Languages::Endonym(lang), lang);
  language->setCurrentIndex(language->findData(CONFS->plang));
  form->addRow(tr("Language"), language);
  pcont = Check(tr("Continue Playback"), CONFS->pcont);
  ppause = Check(tr("Pause on Focus Lost"), CONFS->ppause);

  Section(tr("Night Download"));
  QStringList hours{tr("Off")};
  for (int h = 0; h < 24; ++h) hours << NightHours::Text(h);
  from = Combo(hours);
  form->addRow(tr("From"), from);
  till = Combo({tr("Off")});
  form->addRow(tr("Till"), till);
  Note(tr("Dl Warn."));

  Section(tr("Network Settings"));
  buffer = new QLabel;
  // Fixed, so the slider keeps its place while the label changes; 70 is too narrow for the
  // longest text in this font.
  buffer->ensurePolished();
  buffer->setFixedWidth(
      qMax(70, buffer->fontMetrics().horizontalAdvance(tr("Buffer") + " 100MB") + 1));
  // A stored 100 is beyond the slider's end: the label tells the truth until the user moves it.
  Buffer(CONFS->pcache);
  pcache = new WSlider(1, 99, CONFS->pcache);
  pcache->setLayoutDirection(Qt::LeftToRight);
  pcache->knob = true;
  form->addRow(buffer, pcache);
  vlow = Check(tr("Download Low Complexity File"), CONFS->vlow);
  Note(tr("Next Playback."));

  Section(tr("Video Settings"));
  vgpu = Check(tr("Render Video Using GPU"), CONFS->vgpu);
  auto* group = new QGroupBox;
  group->setFlat(true);
  auto* radios = new QHBoxLayout(group);
  radios->setContentsMargins(0, 0, 0, 0);
  radios->setSpacing(25);
  const QString names[3] = {tr("High"), tr("Medium"), tr("Low")};
  for (int i = 0; i < 3; ++i) {
    quality[i] = new QRadioButton(names[i]);
    quality[i]->setChecked(CONFS->vquality == i + 1);
    radios->addWidget(quality[i]);
  }
  radios->addStretch();
  form->addRow(tr("Quality"), group);
  Note(tr("Next Course."));

  Section(tr("Audio Settings"));
  device = Combo(QStringList{kDefaultDevice});
  // Here, although it costs the start tens of milliseconds: the first device query makes
  // QtMultimedia's PulseAudio engine, and one made later (at the first playback) could abort the
  // process at exit, in the engine's own teardown (seen in tst_demoexam under ASan).
  Outputs();
  device->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  device->setMinimumContentsLength(10);
  form->addRow(tr("Device"), device);
  sample = Combo(kSamples);
  sample->setCurrentIndex(qMax(0, sample->findText(CONFS->asample)));
  form->addRow(tr("Sample Type"), sample);
  // Each rate with its unit; the number itself is the item's data (0: "Auto").
  rate = Combo({kRates.first()});
  rate->setItemData(0, 0);
  for (const QString& hz : kRates.mid(1)) rate->addItem(tr("%1 Hz").arg(hz), hz.toInt());
  rate->setCurrentIndex(CONFS->arate ? qMax(0, rate->findData(CONFS->arate)) : 0);
  form->addRow(tr("Sample Rate"), rate);
  amono = Check(tr("Mono Audio"), CONFS->amono != 0);
  aamp = Check(tr("Amplify Audio"), CONFS->aamp != 0);
  Note(tr("Next Playback."));

  reset = new QPushButton(tr("Reset Database"));
  reset->setObjectName("reset");
  reset->setFlat(true);
  reset->setCursor(Qt::PointingHandCursor);
  form->addRow(reset);
  form->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

  // The list's window from start-up on; the handlers below come after every initial value.
  from->setCurrentIndex(NightHours::From(CONFS->dlfrom) + 1);
  Night(NightHours::From(CONFS->dlfrom), true);

  connect(language, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          [this](int index) { Language(language->itemData(index).toString()); });
  auto flag = [this](QCheckBox* box, bool Configs::*field, const char* key) {
    connect(box, &QCheckBox::toggled, this, [field, key](bool on) {
      CONFS->*field = on;
      CONFS->Update(key, int(on));
    });
  };
  auto number = [this](QCheckBox* box, int Configs::*field, const char* key) {
    connect(box, &QCheckBox::toggled, this, [field, key](bool on) {
      CONFS->*field = int(on);
      CONFS->Update(key, int(on));
    });
  };
  flag(pcont, &Configs::pcont, "pcont");
  flag(ppause, &Configs::ppause, "ppause");
  flag(vlow, &Configs::vlow, "vlow");
  flag(vgpu, &Configs::vgpu, "vgpu");
  number(amono, &Configs::amono, "amono");
  number(aamp, &Configs::aamp, "aamp");
  connect(from, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
    CONFS->dlfrom = index - 1;
    CONFS->Update("dlfrom", CONFS->dlfrom);
    Night(CONFS->dlfrom, false);
  });
  connect(till, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
    CONFS->DlTill(start + 1 + index);
    this->downloads->Set(start, CONFS->dltill);
  });
  // The wheel scrolls the page instead. A press of the left button (which jumps there first)
  // and the drag after it are written once, on release; a change by the keys or by assistive
  // technology has no release and is written as it happens.
  pcache->installEventFilter(this);
  connect(pcache, &QSlider::valueChanged, this, [this](int megabytes) {
    Buffer(megabytes);
    if (!held && !pcache->isSliderDown()) StoreBuffer();
  });
  connect(pcache, &QSlider::sliderReleased, this, &SSettings::StoreBuffer);
  for (int i = 0; i < 3; ++i)
    connect(quality[i], &QRadioButton::clicked, this, [i] { CONFS->Quality(i + 1); });
  connect(device, &QComboBox::currentTextChanged, this, [](const QString& text) {
    CONFS->adevice = text;
    CONFS->Update("adevice", text);
  });
  connect(sample, &QComboBox::currentTextChanged, this, [](const QString& text) {
    CONFS->asample = text;
    CONFS->Update("asample", text);
  });
  connect(rate, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
    CONFS->arate = rate->itemData(index).toInt();
    CONFS->Update("arate", CONFS->arate);
  });
  connect(reset, &QPushButton::clicked, this, [this] {
    (new WDialog(this))
        ->Button(tr("Cancel"), nullptr)
        ->Button("Reset DB", [this] { Reset(); })
        ->Message(tr("Reset Database?"), true);
  });
}

void SSettings::Section(const QString& text) {
  auto* label = new QLabel(text);
  label->setObjectName("sect");
  label->setContentsMargins(0, first ? 0 : 15, 0, 5);
  first = false;
  form->addRow(label);
}

QLabel* SSettings::Note(const QString& text) {
  auto* label = new QLabel("<div>" + text + "</div>");
  label->setWordWrap(true);
  form->addRow(label);
  return label;
}

QComboBox* SSettings::Combo(const QStringList& items) {
  auto* box = new QComboBox;
  box->addItems(items);
  box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  box->setLayoutDirection(Qt::LeftToRight);
  return box;
}

QCheckBox* SSettings::Check(const QString& text, bool on) {
  auto* box = new QCheckBox(text);
  box->setChecked(on);
  form->addRow(box);
  return box;
}

void SSettings::Night(int hour, bool initial) {
  till->setEnabled(hour != -1);
  start = hour;
  if (hour == -1) return downloads->Set(-1, CONFS->dltill);
  const QSignalBlocker block(till);
  till->clear();
  for (int h = hour + 1; h <= 24; ++h) till->addItem(NightHours::Text(h));
  const int end = NightHours::Till(hour, CONFS->dltill);
  if (!initial || end != CONFS->dltill) CONFS->DlTill(end);
  till->setCurrentIndex(end - hour - 1);
  downloads->Set(hour, end);
}

bool SSettings::eventFilter(QObject* o, QEvent* e) {
  if (o != pcache) return WPane::eventFilter(o, e);
  // The press moves the value before the slider counts as down.
  if (e->type() == QEvent::MouseButtonPress) held = true;
  if (e->type() == QEvent::MouseButtonRelease) held = false;
  if (e->type() != QEvent::Wheel) return WPane::eventFilter(o, e);
  e->ignore();
  return true;
}

void SSettings::StoreBuffer() {
  if (pcache->value() == CONFS->pcache) return;
  CONFS->pcache = pcache->value();
  CONFS->Update("pcache", CONFS->pcache);
}

void SSettings::Buffer(int megabytes) {
  buffer->setText(tr("Buffer") + " " + QString::number(megabytes) + "MB");
}

void SSettings::Language(const QString& lang) {
  CONFS->Lang(lang);
  (new WDialog(this))
      ->Button(tr("Later"), nullptr)
      ->Button(tr("Restart"), [this] { Restart(); })
      ->Message(tr("Language Change Restart."), true);
}

bool SSettings::Leave() {
  return !shell || shell->Leave();
}

void SSettings::showEvent(QShowEvent* e) {
  Outputs();
  WPane::showEvent(e);
}

void SSettings::Outputs() {
  const QSignalBlocker quiet(device);
  device->clear();
  device->addItems(QStringList{kDefaultDevice} + AudioOutputs::Names());
  // A device that is gone plays on the default one (Decoder::Device): shown as such, not
  // written.
  device->setCurrentIndex(qMax(0, device->findText(CONFS->adevice)));
}

void SSettings::Restart() {
  if (!Leave()) return;
  // The new instance reads the settings as it starts, which may be before this one's close
  // has stored the speed and the volume.
  CONFS->Update("prate", CONFS->prate);
  CONFS->Update("pgain", CONFS->pgain);
  if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), {}))
    return Failed(tr("Restart Failed."));
  // The normal close: it stores what it always stores and ends the event loop.
  window()->close();
}

void SSettings::Reset() {
  if (!Leave()) return;
  if (!CONFS->Reset()) Failed(tr("Reset Failed."));
}

void SSettings::Failed(const QString& message) {
  (new WDialog(this))->Button(WDialog::tr("Close"), nullptr)->Message(message, true);
}
