#pragma once

#include <QWidget>

class QVBoxLayout;

// The page shown while no course is open: the edition's logo and the program's version.
// Deliberately without the meta-object macro: a plain widget class paints the style sheet's
// background by itself.
class WLogo : public QWidget {
public:
  explicit WLogo(QWidget* parent);

  QVBoxLayout* layout;
};
