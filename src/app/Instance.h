#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One player per user and library: a start that carries a course link hands it to the player
// already running, over a local socket only its user can open, and then ends.
class Instance : public QObject {
  Q_OBJECT

public:
  // name tells libraries apart: players on different data directories never meet.
  explicit Instance(const QString& name, QObject* parent = nullptr);
  // The socket name for the data directory dataDir.
  static QString Name(const QString& dataDir);

  // Hands link to a running player; false when none answers.
  bool Hand(const QString& link, int timeoutMs = 2000);
  // Takes links from later starts; a socket a crashed player left behind is replaced.
  bool Listen();

signals:
  // A link handed over, not yet checked.
  void Link(const QString& link);

private:
  QString name;
  QLocalServer* server = nullptr;
};
