#pragma once

#include <QByteArray>
#include <QDir>
#include <QJsonObject>
#include <QWidget>

class QButtonGroup;
class QRandomGenerator;

// One question of an exam: its text, its picture and its options placed in a grid of two
// columns, in an order drawn from random. Each option's button has its index in "opts" as id.
class WQuestion : public QWidget {
  Q_OBJECT

public:
  // number counts from 1; folder holds the course's pictures.
  WQuestion(const QJsonObject& question, int number, const QDir& folder, QRandomGenerator& random);

  // Leaves no option chosen.
  void Clear();
  // The chosen option's index, -1 for none.
  int Chosen() const;

  QByteArray id;
  QButtonGroup* group;
};
