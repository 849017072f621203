#include "SCourses.h"

#include "library/WCourse.h"
#include "window/BButton.h"
#include "window/WRowList.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>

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

void SCourses::Fill() {
  // The old rows go once control is back in the event loop: Fill may run from one of them.
  if (QWidget* old = scroll->takeWidget()) old->deleteLater();
  list = nullptr;
  contentLayout = nullptr;
  count = 0;
  // What the page holds while it has no rows.
  content = new QWidget;
  scroll->setWidget(content);

  QSqlError err;
  std::vector<Courses::Listed> rows = Courses::List(&err);
  if (err.isValid()) {
    emit DbError(err);
    return;
  }

  // Owned with the rows' factory: the list being replaced may still make a row.
  auto all = std::make_shared<std::vector<Listed>>();
  all->reserve(rows.size());
  for (Courses::Listed& r : rows) {
    // A summary that is not JSON reads as an empty one.
    const QJsonObject summary = QJsonDocument::fromJson(r.info).object();
    all->push_back({std::move(r), summary.value("name").toString().toLower(),
                    summary.value("desc").toString().toLower()});
  }
  listed = all;
  count = int(all->size());
  if (!count) return;
  list = new WRowList(
      count,
      [this, all](int i) {
        const Courses::Listed& c = (*all)[i].row;
        auto* row = new WCourse(seen, c.lid, c.cid, c.key, c.path, c.info);
        QObject::connect(row, &WCourse::Moved, row,
                         [all, i](const QString& path) { (*all)[i].row.path = path; });
        const QByteArray lid = c.lid, cid = c.cid;
        connect(row, &WCourse::Chosen, this,
                [this, lid, cid](bool keyed) { emit Chosen(lid, cid, keyed); });
        connect(row, &WCourse::Download, this, [this, lid, cid] { emit Download(lid, cid); });
        connect(row, &WCourse::DbError, this, &SCourses::DbError);
        connect(row, &WCourse::Deleted, this, &SCourses::Deleted);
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
