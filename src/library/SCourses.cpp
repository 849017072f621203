#include "SCourses.h"

#include "library/WCourse.h"
#include "window/BButton.h"
#include "window/WRowList.h"
#include "window/Win.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QSqlError>
#include <QSqlQuery>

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
  list = nullptr;
  contentLayout = nullptr;
  count = 0;
  // What the page holds while it has no rows.
  content = new QWidget;
  scroll->setWidget(content);

  QSqlQuery q;
  q.exec(
      "SELECT c.lid, c.cid, l.key, c.path, c.info FROM courses AS c "
      "JOIN licenses AS l ON c.lid = l.lid ORDER BY c.last DESC");
  const QSqlError err = q.lastError();
  if (win ? win->DbError(err) : err.isValid()) return;

  // Owned with the rows' factory: the list being replaced may still make a row.
  auto all = std::make_shared<std::vector<Listed>>();
  while (q.next()) {
    Listed c{q.value(0).toByteArray(), q.value(1).toByteArray(), q.value(2).toByteArray(),
             q.value(3).toString(),    q.value(4).toByteArray(), {}, {}};
    // A summary that is not JSON reads as an empty one.
    const QJsonObject summary = QJsonDocument::fromJson(c.info).object();
    c.name = summary.value("name").toString().toLower();
    c.desc = summary.value("desc").toString().toLower();
    all->push_back(std::move(c));
  }
  listed = all;
  count = int(all->size());
  if (!count) return;
  list = new WRowList(
      count,
      [win, all](int i) {
        const Listed& c = (*all)[i];
        auto* row = new WCourse(win, c.lid, c.cid, c.key, c.path, c.info);
        QObject::connect(row, &WCourse::Moved, row,
                         [all, i](const QString& path) { (*all)[i].path = path; });
        return row;
      },
      15, 15);
  delete scroll->takeWidget();  // the empty body
  content = list;
  scroll->setWidget(list);
  show();
  QCoreApplication::processEvents();
  setEnabled(true);
}

int SCourses::Shown() const { return list ? list->Kept() : 0; }

QWidget* SCourses::Row(int index) { return list ? list->Row(index) : nullptr; }

void SCourses::Search(const QString& text) {
  if (!list) return;
  const std::vector<Listed>& all = *listed;
  list->Filter([&](int i) {
    return text.isEmpty() || all[i].name.contains(text) || all[i].desc.contains(text);
  });
}
