#pragma once

#include "downloads/SDownloads.h"

#include <QByteArray>
#include <QFrame>

class QNetworkAccessManager;
class QVBoxLayout;
class SAdd;
class SCourse;
class SCourses;
class Seen;
class Shell;
class SSettings;
class WPane;

// The side panel beside (or below) the player view: a stack of pages of which one is shown at
// a time — the course list (home), the course view, the download list, the settings page and
// the add-course page (home while no course is stored). It never acts on the player view or the
// window: what they are to do goes up by its signals and its pages', and what needs the window's
// answer goes through the Shell it is given.
class WSide : public QFrame {
  Q_OBJECT

public:
  // With its course list page, which the main window shows through Home; seen is where the
  // list's rows read their watched figures (none: no renewal).
  explicit WSide(Seen* seen = nullptr);

  // Creates the remaining pages and wires the navigation; the main window calls it once. nam
  // makes the add page's requests, shell answers for the window (none: a course cannot be
  // closed, and a restart or a reset is not asked about).
  void Init(QNetworkAccessManager* nam = nullptr, Shell* shell = nullptr);
  // Rebuilds and shows the course list, hiding every other page.
  void Home();
  void Download();
  void Setting();
  // The add-course page, with its way back to the list.
  void Adding();
  // The course view's back button: leaves the open course for the list, when the window lets it.
  void Close();

  QVBoxLayout* layout;
  SCourses* courses;
  SCourse* course = nullptr;
  // Adding courses; the welcome page while the library is empty.
  SAdd* add = nullptr;
  SSettings* settings = nullptr;
  SDownloads* downloads = nullptr;

signals:
  // A course of the list is to be opened; keyed when that was asked from the keyboard.
  void Open(const QByteArray& lid, const QByteArray& cid, bool keyed);
  // A page of the panel's own replaces the course: the player view is to show the logo.
  void Logo();

private:
  // A course menu's "Add Course to Download List": its files, or, while they are not known
  // yet, the course's opening, which synchronises it and lets the list add them then.
  void AddCourse(const QByteArray& lid, const QByteArray& cid);

  Shell* shell = nullptr;
};
