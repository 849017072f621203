#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One player per user and library: a later start hands its course link to the player already
// running on the same library, or asks it to come to the front, and then ends. The socket is a
// full path in a folder of the user's alone (the runtime folder, else the data folder); both
// sides check that the peer runs as the same user, and a socket that answers is never replaced.
class Instance : public QObject {
  Q_OBJECT

public:
  enum class Handed {
    Nobody,   // no player answers on the name
    Taken,    // the running player took the message
    Refused,  // something answers, but as another user: it is told nothing
  };

  // name is the socket's full path (Name()): players on different data directories never meet.
  explicit Instance(const QString& name, QObject* parent = nullptr);
  // The socket for the data directory dataDir: in $XDG_RUNTIME_DIR when that is a folder of
  // this user's alone, named after a hash of dataDir; otherwise inside dataDir itself.
  static QString Name(const QString& dataDir);

  // Hands link to a running player; an empty link asks it to raise its window. Taken once the
  // player answers that it read the message.
  Handed Hand(const QString& link, int timeoutMs = 2000);
  // Takes messages from later starts. A socket file nobody answers on (a crashed player's) is
  // replaced; one that answers never is. On false, Held() says whether the name answers and
  // Error() is the system's reason.
  bool Listen();
  // Stops taking messages and removes the socket; done when the application is about to quit.
  void Close();
  QString Error() const { return error; }
  // The socket's full path.
  QString Path() const { return name; }
  bool Held() const { return held; }

  // The user id a peer must run as: this process's own, unless a test says otherwise.
  void Expect(qint64 uid) { user = uid; }
  // The user id of the process at the other end of a connected local socket; -1 when unknown.
  static qint64 PeerUid(qintptr descriptor);

signals:
  // A link handed over, not yet checked.
  void Link(const QString& link);
  // A later start without a link: the window comes to the front.
  void Raise();

private:
  // Whether anything answers on the name, of whichever user.
  bool Answers(int timeoutMs);
  void Take();

  QString name;
  QString error;
  bool held = false;
  qint64 user;
  QLocalServer* server = nullptr;
};
