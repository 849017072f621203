#pragma once

#include "library/WSPane.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

class SDownloads;
class Seen;

// The course view: the open course's segments and contents.
class SCourse : public WSPane {
  Q_OBJECT

public:
  // downloads is the download list page, which the media menu adds to.
  explicit SCourse(SDownloads* downloads);

  // (Re)builds the view from the course folder, summary, item list and progress record, and
  // shows the page.
  void Course(const QDir& folder, const QJsonObject& info, const QJsonArray& items,
              const QJsonObject& progress);
  void Search(const QString& text) override;

  SDownloads* downloads;
  // Where rows read their watched figures and learn of new ones; none: no figures.
  Seen* seen = nullptr;

signals:
  // Before the rows are replaced: nothing may point into them afterwards.
  void Rebuilding();
};
