#pragma once

#include "downloads/SDownloads.h"

#include <QFrame>

class QVBoxLayout;
class SAdd;
class SCourse;
class SCourses;
class SSettings;
class Win;
class WPane;

// The side panel beside (or below) the player view: a stack of pages of which one is shown at
// a time — the course list (home), the course view, the download list, the settings page and
// the add-course page (home while no course is stored).
class WSide : public QFrame {
  Q_OBJECT

public:
  // With its course list page, which the main window shows through Home.
  WSide();

  // Creates the remaining pages and wires the navigation; the main window calls it once.
  void Init();
  // Rebuilds and shows the course list, hiding every other page.
  void Home();
  void Download();
  void Setting();
  // The add-course page, with its way back to the list.
  void Adding();
  // The course view's back button: leaves the open course for the list.
  void Close();

  QVBoxLayout* layout;
  Win* win = nullptr;
  SCourses* courses;
  SCourse* course = nullptr;
  // Adding courses; the welcome page while the library is empty.
  SAdd* add = nullptr;
  SSettings* settings = nullptr;
  SDownloads* downloads = nullptr;

private:
  Win* Window();
};
