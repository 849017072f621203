#pragma once

#include "library/WSPane.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class BButton;
class Win;
class WRowList;

// The course list, home page of the side panel: one row per stored course, most recently
// opened first. The rows (WCourse) are made as they come into view (WRowList); the search
// runs over the stored names and descriptions.
class SCourses : public WSPane {
  Q_OBJECT

public:
  SCourses();

  // Rebuilds the rows from the database; the page is shown when there is at least one.
  void Fill(Win* win);
  void Search(const QString& text) override;

  BButton* add;
  BButton* download;
  BButton* setting;
  // Courses the last Fill listed, and of them those the search shows.
  int count = 0;
  int Shown() const;
  // The list's row index, made; nullptr when out of range or hidden by the search.
  QWidget* Row(int index);

private:
  // One course as the list query read it; name and desc in lower case, for the search.
  struct Listed {
    QByteArray lid;
    QByteArray cid;
    QByteArray key;
    QString path;
    QByteArray info;
    QString name;
    QString desc;
  };

  WRowList* list = nullptr;
  std::shared_ptr<std::vector<Listed>> listed;
};
