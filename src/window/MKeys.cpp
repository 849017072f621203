#include "MKeys.h"

#include "app/Configs.h"
#include "window/Keys.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>

#include <algorithm>

namespace {

// The space kept between the sheet and the window's edges.
constexpr int kInside = 12;

}  // namespace

MKeys::MKeys(QWidget* parent) : WDialog(parent) {
  setObjectName("keys");
  setLayoutDirection(!CONFS || CONFS->ltr ? Qt::LeftToRight : Qt::RightToLeft);
  head->setText(tr("Keyboard Shortcuts"));
  head->show();

  auto* sheet = new QWidget;
  grid = new QGridLayout(sheet);
  grid->setContentsMargins(20, 12, 20, 16);
  grid->setHorizontalSpacing(18);
  grid->setVerticalSpacing(6);
  int row = 0;
  for (const Keys::Scope scope : {Keys::Player, Keys::Window}) {
    auto* section = new QLabel(scope == Keys::Player ? tr("While the player has the focus")
                                                     : tr("Anywhere in the window"));
    section->setObjectName("sect");
    grid->addWidget(section, row++, 0, 1, 2);
    for (const Keys::Key& k : Keys::Table()) {
      if (k.scope != scope) continue;
      auto* caps = new QWidget;
      auto* line = new QHBoxLayout(caps);
      line->setContentsMargins(0, 0, 0, 0);
      line->setSpacing(4);
      for (const int key : k.keys) {
        const QString name = Keys::Name(key);
        // A key's name reads the way its own letters go: in a right-to-left sheet "[" would
        // otherwise be drawn mirrored, as the "]" key. The isolate (LRI ... PDI, or FSI for a
        // name in right-to-left letters) holds whatever direction the label paints in.
        const QChar open(name.isRightToLeft() ? 0x2068 : 0x2066);
        auto* cap = new QLabel(open + name + QChar(0x2069));
        cap->setObjectName("cap");
        cap->setTextFormat(Qt::PlainText);
        cap->setAccessibleName(name);
        cap->setLayoutDirection(name.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        line->addWidget(cap);
      }
      line->addStretch();
      auto* what = new QLabel(Keys::Text(k));
      what->setObjectName("what");
      what->setTextFormat(Qt::PlainText);
      // In a narrow window a description wraps rather than run past the sheet.
      what->setWordWrap(true);
      grid->addWidget(caps, row, 0);
      grid->addWidget(what, row++, 1);
    }
  }
  grid->setColumnStretch(1, 1);
  // In a small window the rows scroll; the sheet is made as tall as they are where it fits.
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  // Sideways only when the key caps alone are wider than the sheet: nothing is cut off.
  scroll->setWidgetResizable(true);
  scroll->setWidget(sheet);
  Body(scroll);
  Button(WDialog::tr("Close"), nullptr);
}

MKeys* MKeys::Open(QWidget* parent) {
  QWidget* window = parent->window();
  // A closed one may still wait for its deletion.
  for (auto* open : window->findChildren<MKeys*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (open->isHidden()) continue;
    open->raise();
    open->activateWindow();
    return open;
  }
  auto* sheet = new MKeys(window);
  // The rows' size with every description on one line: the width they are given when the
  // window has it.
  const QList<QLabel*> texts = sheet->findChildren<QLabel*>("what");
  for (QLabel* l : texts) l->setWordWrap(false);
  const QSize rows = sheet->grid->parentWidget()->sizeHint();
  for (QLabel* l : texts) l->setWordWrap(true);
  const int around =
      sheet->head->sizeHint().height() + sheet->btns->parentWidget()->sizeHint().height();
  // Within the window it belongs to (and the part of it on the screen), a little inside its
  // edges where the window is large enough; the rows scroll in what is left.
  QRect room = QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
  room &= window->screen()->availableGeometry();
  const QSize least = sheet->minimumSize();
  const QSize most(std::max(least.width(), room.width() - 2 * kInside),
                   std::max(least.height(), room.height() - 2 * kInside));
  sheet->resize(std::min(std::max(least.width(), rows.width() + 4), most.width()),
                std::min(rows.height() + around, most.height()));
  // Centred on that room at its full size; WDialog centres it at its smallest.
  sheet->move(room.center() - sheet->rect().center());
  connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
  sheet->open();
  return sheet;
}
