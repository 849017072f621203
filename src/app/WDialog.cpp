/*
 * Builds a frameless dialog from a hidden head, a body and a row of buttons stacked in one layout.
 * The constructor puts in an empty body, which Message() replaces with a label through Body(); the
 * chained methods return the dialog itself. Without a title bar, event() does the dragging.
 * Buttons should be added before Message() opens the dialog, as its height is fixed there.
 */
#include "WDialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

WDialog::WDialog(QWidget* parent)
    : QDialog(parent), body(new QWidget(this)), head(new QLabel(this)) {
  setWindowModality(Qt::ApplicationModal);
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  setMinimumSize(330, 100);

  head->setObjectName("head");
  head->hide();
  auto* row = new QFrame(this);
  row->setObjectName("btns");
  btns = new QHBoxLayout(row);
  btns->setContentsMargins(0, 0, 0, 0);
  btns->setSpacing(1);

  layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(head);
  layout->addWidget(body);
  layout->addWidget(row);

  if (parent) {
    // Computed once, while the dialog has its minimum size; later growth does not move it.
    QWidget* pw = parent->window();
    // Moves centre onto centre: with a parent 800 wide and a dialog 330 wide these are 399 and
    // 164, so from a shared left edge it moves 235 to the right.
    QPoint pc = pw->mapToGlobal(QPoint((pw->width() - 1) / 2, (pw->height() - 1) / 2));
    QPoint dc = mapToGlobal(QPoint((width() - 1) / 2, (height() - 1) / 2));
    move(pos() + pc - dc);
  }
}

WDialog* WDialog::Button(const QString& text, const std::function<void()>& action) {
  auto* b = new QPushButton(text, this);
  btns->addWidget(b);
  connect(b, &QPushButton::clicked, this, [this, action] {
    // Deletion waits for the event loop, so the dialog still exists while close() and the action
    // run.
    deleteLater();
    close();
    if (action) action();
  });
  return this;
}

WDialog* WDialog::Message(const QString& text, bool open) {
  auto* label = new QLabel("<div>" + text + "</div>", this);
  Body(label);
  label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
  label->setStyleSheet("font-size: 14px; margin: 0; padding: 20px; line-height: 2.5");
  label->setWordWrap(true);
  label->setMinimumHeight(80);
  // The message is part of the dialog's drag surface, so it must leave mouse events alone.
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  if (open) {
    // Dismissed without a button too (Escape), it is gone like after one.
    connect(this, &QDialog::finished, this, &QObject::deleteLater);
    QDialog::open();
  }
  // The label is at least 80 high, which makes the dialog at least 120.
  setFixedHeight(label->height() + 40);
  return this;
}

WDialog* WDialog::Body(QWidget* w) {
  // replaceWidget() hands back the old layout item, which is the caller's to delete; the old
  // widget goes separately.
  delete layout->replaceWidget(body, w);
  delete body;
  body = w;
  return this;
}

bool WDialog::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(e);
      drag = false;
      if (m->button() == Qt::LeftButton) {
        anchor = m->globalPos();
        drag = true;
      }
      break;
    }
    case QEvent::MouseMove:
      if (drag) {
        QPoint now = static_cast<QMouseEvent*>(e)->globalPos();
        move(pos() + now - anchor);
        // The next move is measured from here; keeping the first anchor would add the earlier
        // distance again.
        anchor = now;
      }
      break;
    case QEvent::MouseButtonRelease:
      drag = false;
      break;
    default:
      break;
  }
  return QDialog::event(e);
}
