#pragma once

#include <QFrame>

// The side panel beside (or below) the player view. Its pages (course list, course view,
// download list, settings) join it with the course library; for now it is the empty frame the
// main window lays out.
class WSide : public QFrame {
  Q_OBJECT

public:
  // Creates the pages after the course list and wires the navigation.
  void Init();
  // Shows the course list.
  void Home();
};
