/*
 * Lays out the foot bar in three layers, names over seek bar over buttons, and keeps it in step
 * with playback through Playing. The seeking flag, set between press and release of the slider,
 * stops position updates from moving a handle the user is dragging; the time and chapter still
 * follow the playback.
 */
#include "WFoot.h"

#include "library/Format.h"
#include "window/BButton.h"
#include "window/LTime.h"
#include "window/WGain.h"
#include "window/WRate.h"
#include "window/WSlider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

WFoot::WFoot(QWidget* parent) : QFrame(parent) {
  setFixedHeight(125);
  setStyleSheet(
      "WFoot {background: QLinearGradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgba(0, 0, 0, 0), "
      "stop: 1 rgba(0, 0, 0, 0.8));}");
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(10, 0, 10, 0);
  lay->setSpacing(0);
  lay->addStretch();

  auto* info = new QHBoxLayout;
  info->setContentsMargins(10, 0, 10, 5);
  time = new LTime;
  info->addWidget(time, 0, Qt::AlignBottom);
  auto* names = new QVBoxLayout;
  names->setContentsMargins(0, 0, 0, 0);
  names->setSpacing(0);
  title = new QLabel;
  chap = new QLabel;
  // Media and chapter names come from the network: markup in them is shown, never rendered.
  title->setTextFormat(Qt::PlainText);
  chap->setTextFormat(Qt::PlainText);
  // Stays hidden until Playing finds a chapter that has begun.
  chap->hide();
  names->addWidget(title);
  names->addWidget(chap);
  info->addLayout(names);
  lay->addLayout(info);

  seek = new WSlider(0, 0, 0);
  seek->fraction = 0;
  // The value is reported once, on release: dragging must not request a seek per pixel.
  seek->setTracking(false);
  connect(seek, &QSlider::sliderPressed, [this] { seeking = true; });
  connect(seek, &QSlider::sliderReleased, [this] { seeking = false; });
  // The arrows step as the window's keys do, Page Up and Page Down by a minute.
  seek->setSingleStep(10);
  seek->setPageStep(60);
  seek->setAccessibleName(tr("Seek"));
  seek->say = [](double second) { return Format::Time(int(second)); };
  lay->addWidget(seek);

  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  row->setContentsMargins(0, 0, 0, 0);
  play = new BButton("play", tr("Play/Pause"), 20, 42, 42, 14);
  gain = new WGain;
  rate = new WRate;
  side = new BButton("side_on", tr("Open Sidebar"), 22, 42, 42, 14);
  row->addWidget(play);
  row->addWidget(gain);
  row->addStretch();
  row->addWidget(rate);
  row->addSpacing(5);
  row->addWidget(side);
  lay->addLayout(row);
}

void WFoot::Playing(int second) {
  if (!seeking) {
    // Blocked so that a position coming from playback is not announced as a value change, which
    // would look like the user's own seek; the previous blocking state is then restored.
    const bool was = seek->blockSignals(true);
    seek->setValue(second);
    seek->blockSignals(was);
  }
  time->Playing(second);

  const Chapter* found = nullptr;
  if (chapters) {
    for (const Chapter& c : *chapters) {
      // Chapters must be in ascending start order: with starts 0, 60 and 120, second 75 passes 60,
      // stops at 120 and keeps the one at 60.
      if (c.start > second) break;
      found = &c;
    }
  }
  if (!found) {
    chap->hide();
    chapter = nullptr;
    return;
  }
  // Compared by address, so the label is rebuilt only when the chapter changes; the pointer refers
  // into the chapter list and must not outlive it.
  if (found == chapter) return;
  // The right-to-left mark sets the line's direction even when the title begins with Latin
  // letters.
  chap->setText(chap->fontMetrics().elidedText(QChar(0x200F) + found->title, Qt::ElideRight, 300));
  chap->setStyleSheet("font-size: 13px; font-weight: bold");
  chap->show();
  chapter = found;
}
