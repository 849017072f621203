/*
 * Adds a delayed search to the page frame, with the search box and the title row taking turns in
 * the head. Typing hides the body and restarts a timer; when it fires, the derived page's Search
 * gets the lowered text and the body returns. Closing searches for the empty text first and then
 * resets the head.
 */
#include "WSPane.h"

#include "window/BButton.h"
#include "window/WLoad.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

WSPane::WSPane() {
  timer = new QTimer(this);
  timer->setSingleShot(true);

  static QColor ringColour("#61D");
  ring = new WLoad(nullptr, 50, 8, 22, &ringColour);
  ring->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  layout->addWidget(ring, 1);
  ring->hide();

  box = new QWidget;
  box->setObjectName("search");
  box->hide();
  auto* boxLayout = new QHBoxLayout(box);
  boxLayout->setContentsMargins(0, 0, 0, 0);
  edit = new QLineEdit;
  // The application style sheet styles the search line by this name.
  edit->setObjectName("search");
  // Right to left in every language, as the direction key would set it.
  QKeyEvent rtl(QEvent::KeyPress, Qt::Key_Direction_R, Qt::NoModifier);
  QCoreApplication::sendEvent(edit, &rtl);
  edit->setPlaceholderText(tr("Search"));
  shut = new BButton("close", tr("Close Search"), 18, 30);
  boxLayout->addWidget(edit);
  boxLayout->addWidget(shut);
  headLayout->addWidget(box);

  find = new BButton("search", tr("Search"), 18, 30);
  rowLayout->addWidget(find);

  connect(find, &QPushButton::clicked, this, [this] {
    // Focus leaves the find button before its row is hidden; otherwise Qt would pass it on to some
    // other widget.
    edit->setFocus();
    box->show();
    row->hide();
  });
  // textEdited reports only the user's edits, so the clear() in CloseSearch starts no search.
  connect(edit, &QLineEdit::textEdited, this, [this] {
    scroll->hide();
    ring->Show(0);
    // start() on a running timer begins the wait again: keys at 0 s and 1 s give one search, at
    // 2.5 s.
    timer->start(1500);
  });
  // This is also what brings the body back when the search is closed during the wait: the timer
  // still runs and then searches for the emptied text. Stopping it on closing would leave the body
  // hidden.
  connect(timer, &QTimer::timeout, this, [this] {
    Search(edit->text().toLower());
    ring->Show(1);
    scroll->show();
  });
  connect(shut, &QPushButton::clicked, this, [this] {
    Search(QString());
    CloseSearch();
    find->setFocus(Qt::OtherFocusReason);
  });
  edit->installEventFilter(this);
}

// The elements stay as the last search left them, so the caller has to search for the empty text
// or rebuild them.
void WSPane::CloseSearch() {
  edit->clear();
  row->show();
  box->hide();
}

bool WSPane::eventFilter(QObject* o, QEvent* e) {
  // Escape in the search line closes the search, as its close button does.
  if (o == edit && e->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape && box->isVisible()) {
    shut->click();
    return true;
  }
  return WPane::eventFilter(o, e);
}
