/*
 * Adds watched figures, chapters and a file menu to the content row. The figures are read from
 * Seen by media id, at the start and after each change. The file is looked up again whenever the
 * menu opens, because the setting behind Low decides which of two files is meant. Downloads go
 * directly to the page in course, while deletion is only asked for, by Remove, after the user
 * confirms.
 */
#include "WMedia.h"

#include "app/Configs.h"
#include "app/WDialog.h"
#include "downloads/SDownloads.h"
#include "library/CourseRef.h"
#include "library/MenuPoint.h"
#include "library/WAction.h"
#include "library/WExam.h"
#include "progress/Seen.h"
#include "progress/WShare.h"
#include "window/Icon.h"

#include <QFileInfo>
#include <QGestureEvent>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTapAndHoldGesture>
#include <QVariant>
#include <QVBoxLayout>


WMedia::WMedia(int n, const QJsonObject& item, WSegment* segment, WExam* preq,
               const CourseRef* course, const QDir& folder)
    : WContent(n, item, segment, preq, preq, MEDIA),
      audio(item.value("type").toString() == "aud"),
      name(item.value("name").toString()),
      img(item.value("img").toString()),
      course(course),
      folder(folder) {
  grabGesture(Qt::TapAndHoldGesture);
  // WContent's key handler opens the menu through this function, as it has no menu of its own.
  menu = [this](const QPoint& p) { Menu(p); };
  this->item.id = id;
  const QJsonArray size = item.value("size").toArray();
  const QJsonArray cdn = item.value("cdn").toArray();
  // Index 1 belongs to the low version and 0 to the other, since Menu and Add index with the bool
  // low. A missing entry reads as 0.
  for (int i = 0; i < 2; ++i) {
    // Sizes of 2 GiB and more are common for long videos: read them as 64-bit numbers.
    this->item.size[i] = size.at(i).toVariant().toLongLong();
    this->item.cdn[i] = cdn.at(i).toInt();
  }
  for (const QJsonValue& v : item.value("items").toArray()) {
    const QJsonObject c = v.toObject();
    chapters.append({c.value("name").toString(), c.value("time").toInt()});
  }
  done = new QLabel;
  done->setObjectName("done");
  done->setPixmap(Icon::Icons.value("done"));
  done->setContentsMargins(4, 2, 0, 0);
  done->hide();
  top->insertWidget(2, done);
  share = new WShare(4);
  share->hide();
  // Position 1 is directly below the first line and above the description, if there is one. The
  // cast relies on WContent's constructor having installed a QVBoxLayout.
  static_cast<QVBoxLayout*>(layout())->insertWidget(1, share);
  // Without a source of figures the bar and the check stay hidden, as set above.
  if (!course || !course->seen) return;
  Figure();
  connect(course->seen, &Seen::Changed, this,
          [this](const QByteArray&, const QByteArray&, const QByteArray& mid) {
            // The media id alone decides, just as Seen::Load is asked by that id alone.
            if (mid == id) Figure();
          });
}

void WMedia::Figure() {
  const Watched::Ranges ranges = Seen::Load(id);
  share->Set(Watched::Share(ranges, time));
  share->setVisible(share->share > 0);
  done->setVisible(Watched::Done(ranges, time));
}

bool WMedia::Low() const {
  return item.Low(CONFS->vlow);
}

QString WMedia::File() const {
  return folder.absoluteFilePath(MediaItem::File(item.Name(Low())));
}

bool WMedia::event(QEvent* e) {
  if (!isEnabled()) return WContent::event(e);
  if (e->type() == QEvent::MouseButtonRelease) {
    auto* m = static_cast<QMouseEvent*>(e);
    if (m->button() == Qt::LeftButton) {
      emit Chosen();
    } else if (m->button() == Qt::RightButton) {
      Menu(MenuPoint(m->screenPos()));
    }
    // Releases of every button end here and do not reach WContent::mouseReleaseEvent, which would
    // emit Chosen a second time for a left click.
    return true;
  }
  if (e->type() == QEvent::Gesture) {
    auto* hold = static_cast<QTapAndHoldGesture*>(
        static_cast<QGestureEvent*>(e)->gesture(Qt::TapAndHoldGesture));
    if (hold && hold->state() == Qt::GestureStarted) Menu(MenuPoint(hold->position()));
    return true;
  }
  return WContent::event(e);
}

void WMedia::Menu(const QPoint& pos) {
  // Read once and handed to Add, so the version queued is the one whose size was compared, even if
  // the setting changes while the menu is open.
  const bool low = Low();
  const QFileInfo file(File());
  // A child of the row, so it opens the way the panel reads.
  QMenu menu(this);
  // A file that does not exist has size 0. With 700 bytes expected, no file offers only the
  // download, 300 bytes offer both entries, and 700 offer only the deletion.
  if (file.size() < item.size[low]) {
    auto* a = new WAction(tr("Add to Download List"), &menu);
    connect(a, &QAction::triggered, this, [this, low] { Add(low); });
    menu.addAction(a);
  }
  if (file.exists()) {
    auto* a = new WAction(tr("Delete File"), &menu);
    connect(a, &QAction::triggered, this, &WMedia::Delete);
    menu.addAction(a);
  }
  // Both entries are absent when the expected size is 0 and there is no file; an empty menu is not
  // opened.
  if (menu.actions().isEmpty()) return;
  menu.exec(pos);
}

void WMedia::Add(bool low) {
  if (!course || !course->downloads) return;
  // Next is called only when Add reports true.
  if (course->downloads->Add(course->lid, course->cid, item.id, low, item.size[low], name))
    course->downloads->Next();
}

void WMedia::Delete() {
  (new WDialog(this))
      ->Button(tr("Cancel"), nullptr)
      ->Button(tr("Delete File"), [this] { emit Remove(); })
      ->Message(tr("Delete %1 File?").arg(name.toHtmlEscaped()), true);
}
