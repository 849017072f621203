#pragma once

#include <QHash>
#include <QMutex>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace svc {

// A test CA and per-host server certificates signed by it, made with the openssl command-line
// tool in one folder: ca.pem and ca.key, one server key (server.key) shared by every host,
// and <host>.pem per host, kept for later runs. A folder whose CA is made anew loses its old
// host certificates.
class Certs {
public:
  explicit Certs(const QString& folder);

  bool Init();  // makes the CA and the server key when missing
  QString Error() const;
  QSslCertificate Ca() const;
  QString CaFile() const;
  // The certificate for one host, made on first use; null when it cannot be made.
  QSslCertificate For(const QString& host);
  QSslKey Key() const;

private:
  bool Run(const QStringList& arguments, const QString& host = {});
  bool WriteConfig();

  QString folder;
  mutable QMutex lock;
  QString error;
  QSslCertificate ca;
  QSslKey key;
  QHash<QString, QSslCertificate> issued;
};

}  // namespace svc
