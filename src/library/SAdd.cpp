/*
 * Builds the page where a learner enters a code and picks a folder, and runs one enrolment at a
 * time from it. Add locks the button and the code field and starts enrol, whose signal leads to
 * Done; that unlocks them and either shows the error or clears the code and emits Added. Link only
 * fills the field and sets waiting, which Add and the way back reset.
 */
#include "library/SAdd.h"

#include "library/CourseLocation.h"
#include "service/Enrol.h"
#include "window/BButton.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SAdd::SAdd(QNetworkAccessManager* nam) : enrol(new Enrol(nam, this)) {
  title->setText(tr("Add Course"));
  download = new BButton("download", tr("Scheduled Downloads"), 18, 30);
  setting = new BButton("setting", tr("Settings"), 18, 30);
  rowLayout->addWidget(download);
  rowLayout->addWidget(setting);

  auto* body = new QVBoxLayout(content);
  contentLayout = body;
  body->setContentsMargins(15, 15, 15, 15);
  body->setSpacing(10);
  intro = new QLabel(tr("Welcome. Add your first course with the code its site gave you."));
  intro->setWordWrap(true);
  body->addWidget(intro);

  auto* label = new QLabel(tr("Enrolment code"));
  label->setObjectName("sect");
  body->addWidget(label);
  code = new QLineEdit;
  code->setMaxLength(Enrol::kMaxCode);
  // Codes are Latin letters and digits whatever the interface direction.
  code->setLayoutDirection(Qt::LeftToRight);
  code->setPlaceholderText("ABCD-1234");
  body->addWidget(code);
  note =
      new QLabel(tr("A course link filled in this code. Check it and press Add Course to "
                    "add its course."));
  note->setWordWrap(true);
  note->hide();
  body->addWidget(note);

  auto* folder = new QLabel(tr("Save the course's files in"));
  folder->setObjectName("sect");
  body->addWidget(folder);
  auto* row = new QHBoxLayout;
  where = new QLabel;
  where->setTextFormat(Qt::PlainText);
  where->setLayoutDirection(Qt::LeftToRight);
  where->setWordWrap(true);
  change = new QPushButton(tr("Change…"));
  row->addWidget(where, 1);
  row->addWidget(change);
  body->addLayout(row);

  add = new QPushButton(tr("Add Course"));
  // The style sheet set on content finds this button and the status line by their object names, so
  // a name has to change in both places.
  add->setObjectName("add");
  body->addWidget(add);
  status = new QLabel;
  status->setObjectName("status");
  // Answers from the network are shown, never rendered.
  status->setTextFormat(Qt::PlainText);
  status->setWordWrap(true);
  status->hide();
  body->addWidget(status);
  body->addStretch();

  content->setStyleSheet(
      "QPushButton#add {background: #409; color: #FFF; font-weight: bold; border-radius: 5px; "
      "padding: 7px}"
      "QPushButton#add:disabled {background: #646}"
      "QLabel#status {color: #F79; font-weight: bold}");

  const QString stored = CourseLocation::Stored();
  // The folder kept from an earlier choice wins over the default, which steps in when the stored
  // path is empty.
  location = QDir(stored.isEmpty() ? CourseLocation::Default() : stored);
  where->setText(QDir::toNativeSeparators(location.absolutePath()));

  connect(add, &QPushButton::clicked, this, &SAdd::Add);
  connect(code, &QLineEdit::returnPressed, this, &SAdd::Add);
  connect(change, &QPushButton::clicked, this, &SAdd::Change);
  connect(enrol, &Enrol::Done, this, &SAdd::Done);
  // Made before the side panel's own connection, so that its way home finds nothing waiting.
  connect(back, &QPushButton::clicked, this, [this] {
    waiting = false;
    note->hide();
  });
  // Comes last because it shows and hides widgets made above. The page starts in its side-panel
  // form, with the intro and the two head buttons hidden.
  Welcome(false);
}

// The way back and the welcome parts exclude each other, so one flag sets them all, and a later
// call can switch the page either way.
void SAdd::Welcome(bool on) {
  back->setVisible(!on);
  intro->setVisible(on);
  download->setVisible(on);
  setting->setVisible(on);
}

void SAdd::Link(const QString& text) {
  if (text.isEmpty()) {
    note->hide();
    status->setText(tr("This course link holds no code the player can use."));
    status->show();
    return;
  }
  // While a request is under way its code stays as it was sent.
  if (enrol->Busy()) return;
  // Replaces whatever was typed before; the learner sees the new code and can still edit it.
  code->setText(text);
  status->hide();
  note->show();
  waiting = true;
  // Return adds, as from the keyboard after typing the code.
  if (code->isVisible()) code->setFocus();
}

void SAdd::Add() {
  // The button and Return in the code field both lead here. A call during a request is dropped, so
  // a second one cannot overlap the first.
  if (enrol->Busy()) return;
  waiting = false;
  note->hide();
  status->hide();
  // Locked before Start is called: should Done be raised from within Start, its unlocking would
  // still come after this and not be undone.
  add->setEnabled(false);
  code->setEnabled(false);
  enrol->Start(code->text(), location);
}

void SAdd::Done(const QString& error) {
  // Unlocked on success and failure alike. After an error the code stays in the field, ready to be
  // corrected or sent again.
  add->setEnabled(true);
  code->setEnabled(true);
  if (!error.isEmpty()) {
    status->setText(error);
    status->show();
    return;
  }
  // Once the course is in, its code has done its job: it is not kept on screen.
  code->clear();
  emit Added();
}

void SAdd::Change() {
  const QString chosen = QFileDialog::getExistingDirectory(this, tr("Save the course's files in"),
                                                           location.absolutePath());
  // Cancelling the dialog gives an empty path and leaves the folder as it was.
  if (chosen.isEmpty()) return;
  location = QDir(chosen);
  where->setText(QDir::toNativeSeparators(location.absolutePath()));
  // Kept as soon as it is chosen, whether or not a course is added afterwards.
  CourseLocation::Keep(location.absolutePath());
}
