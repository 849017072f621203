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

  // The folder new courses go to by default: the user's videos folder + "/Orvane".
  static QString DefaultLocation();

  // As the welcome page: no way back, the head's ways to the settings and the download list.
  void Welcome(bool on);
  // A course link, handed over like a typed code: the code is filled in and sent.
  void Link(const QString& code);
  void Add();

  QLineEdit* code;
  QLabel* where;
  QPushButton* change;
  QPushButton* add;
  QLabel* status;
  QLabel* intro;
  BButton* download;
  BButton* setting;
  Enrol* enrol;
  QDir location;

signals:
  // Courses were stored; the list is due for a rebuild.
  void Added();

private:
  void Done(const QString& error);
  void Change();
};
