#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

// Asks the service once which versions of the player exist. Every failure is silent.
class UpdateCheck : public QObject {
  Q_OBJECT

public:
  UpdateCheck(QNetworkAccessManager* nam, QObject* parent);

  // The bound of the version answer, two numbers of a few digits: room for spaces and a line
  // end, nothing that is worth reading beyond it.
  static constexpr qint64 kMaxAnswer = 1 << 10;

  // The notice a version answer calls for against the running version (VersionAnswer::Code).
  static int Code(const QByteArray& body, int running);
  // API with every "?" replaced by "player/?".
  static QUrl Address();

  void Start();

signals:
  // The answer has come; code as Code gives it (0 also for a network error).
  void Answered(int code);

private:
  QNetworkAccessManager* nam;
};
