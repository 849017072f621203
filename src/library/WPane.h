#pragma once

#include <QWidget>

class BButton;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The frame of every side-panel page: a coloured head with a back button, a title and a row of
// icon buttons, over a scrolling body that can be dragged with the mouse. Pages are created
// without a parent and start hidden.
class WPane : public QWidget {
  Q_OBJECT

public:
  WPane();

  QWidget* row;
  QWidget* content;
  QVBoxLayout* layout;
  QVBoxLayout* headLayout;
  QVBoxLayout* contentLayout = nullptr;
  QHBoxLayout* rowLayout;
  QLabel* title;
  BButton* back;
  QScrollArea* scroll;
};
