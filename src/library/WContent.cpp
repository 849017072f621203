/*
 * Builds the row's parts once, in the constructor; afterwards they are only shown, hidden or
 * restyled. Clicks and keys end in Chosen, and Mark announces its state by Marked. The lock
 * follows the gate's Passed(), which is read when the row is made and again at each Marks call, so
 * a change of the gate shows only after Marks.
 */
#include "WContent.h"

#include "app/Configs.h"
#include "library/Elide.h"
#include "library/Format.h"
#include "library/Link.h"
#include "window/Icon.h"
#include "window/Rows.h"
#include "window/Tip.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

WContent::WContent(int n, const QJsonObject& item, WSegment* segment, WExam* preq,
                   const WContent* gate, TYPE type)
    : type(type),
      time(Format::Seconds(item)),
      id(Format::Id(item.value("_id").toString())),
      title(item.value("name").toString()),
      preq(preq),
      segment(segment),
      gate(gate) {
  const QString name = item.value("name").toString();
  const QString about = item.value("desc").toString();
  const bool ltr = CONFS->ltr;
  Rows::Make(this, QString::number(n) + ". " + name);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(15, 6, 15, 6);
  layout->setSpacing(0);
  auto* line = new QWidget;
  line->setCursor(Qt::PointingHandCursor);
  top = new QHBoxLayout(line);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  auto* label = new QLabel(Format::Mark(ltr) + Elide(QString::number(n) + ". " + name));
  label->setObjectName("name");
  // Plain text, so a name that contains markup is shown as written instead of being interpreted.
  label->setTextFormat(Qt::PlainText);
  label->setToolTip(Tip(name));
  top->addWidget(label);
  // The name and this stretch take positions 0 and 1 of the line. WExam and WMedia insert their
  // check at position 2, so a widget added before this point would shift it.
  top->addStretch();
  if (time) {
    auto* length = new QLabel(Format::Time(time));
    length->setObjectName("time");
    length->setContentsMargins(4, 3, 4, 0);
    top->addWidget(length);
  }
  if (gate) {
    lock = new QLabel;
    lock->setObjectName("lock");
    lock->setPixmap(Icon::Icons.value("lock"));
    lock->setContentsMargins(4, 2, 4, 0);
    lock->setToolTip(Tip(tr("Opens once the exam %1 is passed.").arg(gate->title)));
    top->addWidget(lock);
    // Set after addWidget has given the label its parent: showing a parentless widget would open
    // it as a window of its own.
    lock->setVisible(!gate->Passed());
  }
  auto* icon = new QLabel;
  icon->setPixmap(Icon::Icons.value(item.value("type").toString()));
  top->addWidget(icon);
  layout->addWidget(line);

  lname = name.toLower();
  ldesc = about.toLower();

  if (Format::HasText(about)) {
    desc = new QLabel(Format::ContentDesc(about, ltr));
    desc->setObjectName("desc");
    desc->setTextFormat(Qt::RichText);
    desc->setContentsMargins(0, 5, 0, 0);
    desc->setWordWrap(true);
    Link::Wire(desc);
    layout->addWidget(desc);
    desc->hide();
  }
}

void WContent::Mark(bool on) {
  setStyleSheet(on ? "WContent {background: #fa9d25} #name {font-weight: bold} "
                     "#desc, #time, #name {color: #FFF}"
                   : "");
  if (desc) desc->setVisible(on);
  emit Marked(on);
}

void WContent::Marks() {
  // A lock is made only when there is a gate, so gate needs no test of its own.
  if (lock) lock->setVisible(!gate->Passed());
}

bool WContent::Search(const QString& text) {
  // The comparison is case-sensitive against lower case copies, so text has to arrive in lower
  // case.
  const bool shown = text.isEmpty() || lname.contains(text) || ldesc.contains(text);
  setVisible(shown);
  return shown;
}

void WContent::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return WSearch::mouseReleaseEvent(e);
  emit Chosen();
}

void WContent::keyPressEvent(QKeyEvent* e) {
  const auto open = [this] { emit Chosen(); };
  if (!Rows::Key(this, e, open, menu)) WSearch::keyPressEvent(e);
}
