/*
 * Shows a stored course with its description and watched share, and carries out the course menu.
 * Mouse, key and gesture input all meet in event, which either emits Chosen or opens Menu. The
 * menu's entries then open web pages or the folder, ask for downloads by signal, or change the
 * stored course through Courses. A change that the list has to follow is announced by Moved or
 * Deleted once the work on the course has been attempted.
 */
#include "WCourse.h"

#include "app/Configs.h"
#include "app/Edition.h"
#include "app/Paths.h"
#include "app/WDialog.h"
#include "library/CourseFolder.h"
#include "library/Courses.h"
#include "library/Elide.h"
#include "library/Format.h"
#include "library/MenuPoint.h"
#include "library/WAction.h"
#include "progress/Seen.h"
#include "progress/WShare.h"
#include "window/Rows.h"
#include "window/Tip.h"

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGestureEvent>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTapAndHoldGesture>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>


// The access key is not kept as a member: only its MD5 digest is, which Downloads puts into the
// page address. The row can be made with an empty summary; title and description are then empty.
WCourse::WCourse(Seen* seen, const QByteArray& lid, const QByteArray& cid, const QByteArray& key,
                 const QString& path, const QByteArray& info)
    : path(path),
      lid(lid),
      cid(cid),
      digest(QCryptographicHash::hash(key, QCryptographicHash::Md5)) {
  setObjectName("course");
  // Without this Qt sends the row no gesture events, and the long press handled in event would
  // never arrive.
  grabGesture(Qt::TapAndHoldGesture);
  // A summary that is not JSON reads as an empty one.
  const QJsonObject summary = QJsonDocument::fromJson(info).object();
  const QString title = summary.value("name").toString();
  const QString text = summary.value("desc").toString();
  name = title.toLower();
  desc = text.toLower();
  const bool ltr = CONFS->ltr;
  Rows::Make(this, title);
  // The description may hold HTML; assistive tools get its text without the tags.
  setAccessibleDescription(QTextDocumentFragment::fromHtml(text).toPlainText());

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(5);
  label = new QLabel(Format::Mark(ltr) + Elide(title));
  label->setObjectName("name");
  label->setTextFormat(Qt::PlainText);
  label->setCursor(Qt::PointingHandCursor);
  label->setToolTip(Tip(name));
  layout->addWidget(label);
  auto* about = new QLabel(Format::CourseDesc(text, ltr));
  about->setObjectName("desc");
  about->setTextFormat(Qt::RichText);
  // Not interactive: a click on the description belongs to the row.
  about->setTextInteractionFlags(Qt::NoTextInteraction);
  about->setOpenExternalLinks(false);
  about->setContentsMargins(0, 0, 0, 0);
  about->setWordWrap(true);
  layout->addWidget(about);
  auto* line = new QHBoxLayout;
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  share = new WShare(0);
  watched = new QLabel;
  watched->setObjectName("watched");
  // The stretch of 1 gives the bar all the width the percentage label leaves, and the whole line
  // when that label is hidden.
  line->addWidget(share, 1, Qt::AlignVCenter);
  line->addWidget(watched);
  layout->addLayout(line);
  Figure();
  if (!seen) return;
  // The signal names the course and the media concerned. Other courses are filtered out here; the
  // media is ignored, since the figure covers the whole course.
  connect(seen, &Seen::Changed, this,
          [this](const QByteArray& l, const QByteArray& c, const QByteArray&) {
            if (l == this->lid && c == this->cid) Figure();
          });
}

void WCourse::Figure() {
  // A negative share means there is no figure, and both widgets are hidden. Zero is a figure: a
  // course not yet started shows 0%.
  const double s = Seen::Course(lid, cid);
  share->setVisible(s >= 0);
  watched->setVisible(s >= 0);
  if (s < 0) return;
  share->Set(s);
  // Down, so that 100 % means everything.
  watched->setText(tr("%1% watched").arg(int(std::floor(s * 100))));
}

// Returning true ends the handling here, so a click or key the row has used does not travel on to
// the widgets around it. Whatever is not used goes to QWidget::event.
bool WCourse::event(QEvent* e) {
  // While the row is disabled neither a click nor a long press may act; the base class discards
  // mouse and key input of a disabled widget.
  if (!isEnabled()) return QWidget::event(e);
  if (e->type() == QEvent::MouseButtonRelease) {
    auto* m = static_cast<QMouseEvent*>(e);
    if (m->button() == Qt::LeftButton) {
      emit Chosen(false);
      return true;
    }
    if (m->button() == Qt::RightButton) {
      const QPointF g = m->screenPos();
      Menu(MenuPoint(g));
      return true;
    }
  } else if (e->type() == QEvent::KeyPress) {
    const auto open = [this] { emit Chosen(true); };
    if (Rows::Key(this, static_cast<QKeyEvent*>(e), open, [this](const QPoint& p) { Menu(p); }))
      return true;
  } else if (e->type() == QEvent::Gesture) {
    auto* hold = static_cast<QTapAndHoldGesture*>(
        static_cast<QGestureEvent*>(e)->gesture(Qt::TapAndHoldGesture));
    // One long press is reported as started and later as finished. Reacting to the start alone
    // opens the menu once.
    if (hold && hold->state() == Qt::GestureStarted) {
      const QPointF p = hold->position();
      Menu(MenuPoint(p));
      return true;
    }
  }
  return QWidget::event(e);
}

QString WCourse::Support() const {
  // The ids are raw bytes, so they are written as hex digits, two for each byte, which need no
  // escaping in an address.
  return "https://" + domain + "/" + lid.toHex() + "/" + cid.toHex();
}

QString WCourse::Downloads() const {
  // The course id stands after the #, a part that browsers keep to themselves and do not send to
  // the server.
  return "https://" + domain + "/" + lid.toHex() + "/" + digest.toHex() + "/#" + cid.toHex();
}

void WCourse::Menu(const QPoint& pos) {
  // A child of the row, so it opens the way the panel reads.
  QMenu menu(this);
  // Each entry belongs to the menu and goes with it when Menu returns, so the entries are built
  // anew at each opening. The chosen act runs while exec is still waiting.
  auto add = [&](const QString& text, const std::function<void()>& act) {
    auto* a = new WAction(text, &menu);
    connect(a, &QAction::triggered, this, act);
    menu.addAction(a);
  };
  add(tr("Support Page"), [this] { QDesktopServices::openUrl(QUrl(Support())); });
  add(tr("Download Page"), [this] { QDesktopServices::openUrl(QUrl(Downloads())); });
  add(tr("Add Course to Download List"), [this] { emit Download(); });
  add(tr("Show Storage Location"), [this] { Show(); });
  add(tr("Change Storage Location"), [this] { Move(); });
  add(tr("Delete Files"), [this] { DeleteFiles(); });
  add(tr("Delete Course"), [this] { DeleteCourse(); });
  menu.exec(pos);
}

void WCourse::Show() {
  // A false result means the folder could not be handed to the desktop; the path is then shown as
  // text, with a button to copy it.
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return;
  const QString p = path;
  (new WDialog(this))
      ->Button(tr("Copy"), [p] { QApplication::clipboard()->setText(p); })
      ->Message(p.toHtmlEscaped(), true);
}

void WCourse::Move() {
  const QString dir = QFileDialog::getExistingDirectory(this, tr("Choose New Location"), path,
                                                        QFileDialog::ShowDirsOnly);
  // An empty string means the user cancelled the folder dialog.
  if (dir.isEmpty()) return;
  // The new path is taken over and announced only after the change has succeeded, so on failure
  // the row and the list both keep the old folder.
  if (!Courses::Move(lid, cid, dir)) return;
  path = dir;
  emit Moved(path);
}

void WCourse::DeleteFiles() {
  // The folder as it is when the question is asked: a later change of path does not alter what the
  // button deletes.
  const QString p = path;
  (new WDialog(this))
      ->Button(tr("Cancel"), nullptr)
      // Never more than the course's own files: see CourseFolder. The description is read at
      // the click, as the last synchronisation left it.
      ->Button(tr("Delete Files"),
               [this, p] { CourseFolder::Remove(p, Paths::Data(), Courses::Images(lid, cid)); })
      ->Message(tr("Delete %1 Files?").arg(name.toHtmlEscaped()), true);
}

void WCourse::DeleteCourse() {
  (new WDialog(this))
      ->Button(tr("Cancel"), nullptr)
      ->Button(tr("Delete Course"),
               [this] {
                 const QSqlError err = Courses::Delete(lid, cid);
                 if (err.isValid()) emit DbError(err);
                 // Deleted leads to the list being made again, which removes this row, so it waits
                 // until the button's handler has returned. With the row as context, the timer
                 // does nothing if the row is gone by then.
                 QTimer::singleShot(1, this, [this] { emit Deleted(); });
               })
      ->Message(tr("Delete %1 Course?").arg(name.toHtmlEscaped()), true);
}
