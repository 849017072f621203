#pragma once

#include "library/Courses.h"
#include "library/WSPane.h"

#include <QByteArray>
#include <QSqlError>
#include <QString>

#include <memory>
#include <vector>

class BButton;
class Seen;
class WRowList;

// The course list, home page of the side panel: one row per stored course, most recently
// opened first. The rows (WCourse) are made as they come into view (WRowList); the search
// runs over the stored names and descriptions. What the rows ask of the window is forwarded by
// the page's signals, with the course it concerns.
class SCourses : public WSPane {
  Q_OBJECT

public:
  SCourses();

  // Rebuilds the rows from the database; the page is shown when there is at least one. A failed
  // query is reported by DbError, and leaves the page without rows.
  void Fill();
  void Search(const QString& text) override;

  BButton* add;
  BButton* download;
  BButton* setting;
  // Courses the last Fill listed, and of them those the search shows.
  int count = 0;
  int Shown() const;
  // The list's row index, made; nullptr when out of range or hidden by the search.
  QWidget* Row(int index);
  // Where the rows read their watched figures and learn of new ones; none: no renewal.
  Seen* seen = nullptr;

signals:
  // A row asks for its course to be opened (WCourse::Chosen).
  void Chosen(const QByteArray& lid, const QByteArray& cid, bool keyed);
  // A row's menu asks for its course's files in the download list.
  void Download(const QByteArray& lid, const QByteArray& cid);
  void DbError(const QSqlError& err);
  // A row's course was deleted.
  void Deleted();

private:
  // One course as the list query read it; name and desc in lower case, for the search.
  struct Listed {
    Courses::Listed row;
    QString name;
    QString desc;
  };

  WRowList* list = nullptr;
  std::shared_ptr<std::vector<Listed>> listed;
};
