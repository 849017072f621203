#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

// Fetches course pictures into their places a few at a time. Each waits its turn in a queue;
// a turn asks the service, and the picture's file is opened only when the answer comes and may
// be a picture, so that at most kInFlight requests and files are open however many pictures a
// course names. A picture lands whole and checked or not at all: it is written beside its place
// and renamed into it only when the answer was a picture, within the bound. On the GUI thread.
class PictureQueue : public QObject {
  Q_OBJECT

public:
  static constexpr int kInFlight = 4;

  // limit: the largest picture taken, in bytes.
  PictureQueue(QNetworkAccessManager* nam, qint64 limit, QObject* parent);

  // Has the picture fetched from address into path unless a file is there when its turn comes,
  // then runs then (also when it failed). first: ahead of every picture that waits.
  void Add(const QString& path, const QUrl& address, std::function<void()> then, bool first);
  // Forgets the pictures that wait, without running their then; those asked for go on.
  void Clear();
  int Waiting() const { return waiting.size(); }
  int Asked() const { return asked; }

private:
  struct Job {
    QString path;
    QUrl address;
    std::function<void()> then;
  };
  void Next();
  void Fetch(const Job& job);

  QNetworkAccessManager* nam;
  qint64 limit;
  QList<Job> waiting;
  int asked = 0;
};
