#include "SCourses.h"

#include "library/WCourse.h"
#include "window/BButton.h"
#include "window/Win.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

SCourses::SCourses() {
  title->setText(tr("Courses List"));
  back->hide();
  add = new BButton("plus", tr("Add Course"), 18, 30);
  download = new BButton("download", tr("Scheduled Downloads"), 18, 30);
  setting = new BButton("setting", tr("Settings"), 18, 30);
  rowLayout->addWidget(add);
  rowLayout->addWidget(download);
  rowLayout->addWidget(setting);
}

void SCourses::Fill(Win* win) {
  // The old rows go once control is back in the event loop: Fill may run from one of them.
  if (QWidget* old = scroll->takeWidget()) old->deleteLater();
  content = new QWidget;
  contentLayout = new QVBoxLayout(content);
  contentLayout->setContentsMargins(15, 15, 15, 15);
  contentLayout->setSpacing(15);
  scroll->setWidget(content);
  count = 0;

  QSqlQuery q;
  q.exec(
      "SELECT c.lid, c.cid, l.key, c.path, c.info FROM courses AS c "
      "JOIN licenses AS l ON c.lid = l.lid ORDER BY c.last DESC");
  const QSqlError err = q.lastError();
  if (win ? win->DbError(err) : err.isValid()) return;

  while (q.next()) {
    auto* row =
        new WCourse(win, q.value(0).toByteArray(), q.value(1).toByteArray(),
                    q.value(2).toByteArray(), q.value(3).toString(), q.value(4).toByteArray());
    contentLayout->addWidget(row);
    ++count;
  }
  if (!count) return;
  contentLayout->addStretch();
  show();
  QCoreApplication::processEvents();
  setEnabled(true);
}

void SCourses::Search(const QString& text) {
  for (QObject* o : content->children())
    if (auto* row = qobject_cast<WCourse*>(o))
      row->setVisible(text.isEmpty() || row->name.contains(text) || row->desc.contains(text));
}
