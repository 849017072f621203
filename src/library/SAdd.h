#pragma once

#include "library/WPane.h"

#include <QDir>

class Enrol;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPushButton;

// Adding courses by their enrolment code: the side-panel page behind the course list's "Add
// Course" button, and the welcome page while the library is empty, when it also leads to the
// settings and the download list.
class SAdd : public WPane {
  Q_OBJECT

public:
  explicit SAdd(QNetworkAccessManager* nam);

  // As the welcome page: no way back, the head's ways to the settings and the download list.
  void Welcome(bool on);
  // A course link's code fills the code field and waits for the learner: a link may come from
  // any web page or local program, so nothing is sent before Add Course is pressed.
  void Link(const QString& code);
  void Add();
  // A link's code is waiting for the learner (until Add Course or the way back is pressed).
  bool Waiting() const { return waiting; }

  QLineEdit* code;
  QLabel* where;
  QPushButton* change;
  QPushButton* add;
  QLabel* status;
  // Says that a link filled the code in and that pressing Add Course adds its course.
  QLabel* note;
  QLabel* intro;
  BButton* download;
  BButton* setting;
  Enrol* enrol;
  QDir location;

signals:
  // Courses were stored; the list is due for a rebuild.
  void Added();

private:
  bool waiting = false;
  void Done(const QString& error);
  void Change();
};
