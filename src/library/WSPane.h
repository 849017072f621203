#pragma once

#include "library/WPane.h"

class BButton;
class QLineEdit;
class QTimer;
class WLoad;

// A side-panel page with a search box in its head. The search runs 1.5 s after the last
// keystroke; meanwhile the body gives way to a progress ring.
class WSPane : public WPane {
  Q_OBJECT

public:
  WSPane();

  // Shows or hides the page's elements for text, already in lower case; empty shows all.
  virtual void Search(const QString& text) = 0;
  // Leaves search mode without searching.
  void CloseSearch();

  QWidget* box;
  QLineEdit* edit;
  WLoad* ring;
  QTimer* timer;
  BButton* find;
  BButton* shut;

protected:
  bool eventFilter(QObject* o, QEvent* e) override;
};
