#pragma once

#include <QHBoxLayout>
#include <QSizePolicy>
#include <QVBoxLayout>
#include <QWidget>

// The centred box of the player area's panels (loading, error): at most 350 × 210 in the middle
// of the view. Returns the box's vertical layout for the panel's own rows.
inline QVBoxLayout* CentredBox(QWidget* view) {
  auto* outer = new QHBoxLayout(view);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* box = new QWidget;
  box->setMaximumSize(350, 210);
  box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  outer->addWidget(box);
  auto* lay = new QVBoxLayout(box);
  lay->setSpacing(15);
  lay->setContentsMargins(8, 8, 8, 8);
  return lay;
}
