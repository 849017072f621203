#pragma once

#include <QFrame>

// An element of the course view that the page's search shows or hides.
class WSearch : public QFrame {
  Q_OBJECT

public:
  using QFrame::QFrame;

  // Shows or hides the element for text (lower case; empty shows all); returns whether shown.
  virtual bool Search(const QString& text) = 0;
};
