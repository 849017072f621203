/*
 * Makes certificates by running the openssl command-line tool in one folder and loads the
 * resulting PEM files into Qt's types. For calls Init, which creates what is missing and loads the
 * CA and the server key, then looks for the host's certificate in memory, next on disk, and at
 * last has a new one signed. One mutex guards the loaded objects and the last error text. Run and
 * WriteConfig change that text without locking, so their caller must hold the mutex.
 */
#include "Certs.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace svc {

namespace {

// Extensions for the CA and for host certificates; the host comes in through the environment
// so that no text of a request is ever spliced into a command line or a config file.
const char* Config = R"([req]
distinguished_name = dn
prompt = no
[dn]
CN = Orvane Test CA
[ca]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[host]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature,keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:${ENV::ORVANE_CERT_HOST}
authorityKeyIdentifier = keyid
)";

// A file that is missing or unreadable gives an empty array, which the callers see as a null
// certificate or key.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The name becomes part of file names and of the certificate subject, so slashes and empty labels
// must not get through. A label has 1 to 63 characters (1 + 61 + 1) and neither starts nor ends
// with a hyphen. Capitals fail, which is why For lowers the name first.
bool HostName(const QString& host) {
  static const QRegularExpression name(
      "^[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?(\\.[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?)*$");
  return host.size() <= 253 && name.match(host).hasMatch();
}

}  // namespace

Certs::Certs(const QString& folder_) : folder(QDir(folder_).absolutePath()) {}

QString Certs::Error() const {
  QMutexLocker guard(&lock);
  return error;
}

QSslCertificate Certs::Ca() const {
  QMutexLocker guard(&lock);
  return ca;
}

// Needs no lock, as the folder is set once in the constructor.
QString Certs::CaFile() const {
  return folder + "/ca.pem";
}

QSslKey Certs::Key() const {
  QMutexLocker guard(&lock);
  return key;
}

bool Certs::Run(const QStringList& arguments, const QString& host) {
  QProcess openssl;
  // File names in the arguments are relative to this folder.
  openssl.setWorkingDirectory(folder);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The config refers to this variable, and openssl rejects a config whose variable is unset, so
  // commands without a host need a placeholder.
  environment.insert("ORVANE_CERT_HOST", host.isEmpty() ? QStringLiteral("unused") : host);
  openssl.setProcessEnvironment(environment);
  // Puts openssl's error output into what readAll returns for the message below.
  openssl.setProcessChannelMode(QProcess::MergedChannels);
  openssl.start("openssl", arguments);
  if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
      openssl.exitCode() != 0) {
    error = "openssl " + arguments.value(0) + " failed: " + openssl.errorString() + " " +
            QString::fromLocal8Bit(openssl.readAll()).trimmed();
    return false;
  }
  return true;
}

bool Certs::WriteConfig() {
  QFile file(folder + "/openssl.cnf");
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(Config) < 0) {
    error = "cannot write " + file.fileName();
    return false;
  }
  return true;
}

bool Certs::Init() {
  QMutexLocker guard(&lock);
  // Once both are loaded nothing is done again; after a failure the next call starts over.
  if (!ca.isNull() && !key.isNull()) return true;
  if (!QDir().mkpath(folder)) {
    error = "cannot create " + folder;
    return false;
  }
  if (!WriteConfig()) return false;
  const QStringList curve{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1"};
  // Both halves are needed, since without ca.key no host certificate can be signed.
  if (!QFile::exists(folder + "/ca.pem") || !QFile::exists(folder + "/ca.key")) {
    // Host certificates of an earlier CA would no longer verify.
    for (const QString& old : QDir(folder).entryList({"*.pem"}, QDir::Files))
      QFile::remove(folder + "/" + old);
    if (!Run(QStringList{"req", "-x509", "-config", "openssl.cnf", "-extensions", "ca", "-nodes",
                         "-keyout", "ca.key", "-out", "ca.pem", "-days", "3650"} +
             curve))
      return false;
  }
  // The server key is independent of the CA, so it stays in use when the CA is made anew.
  if (!QFile::exists(folder + "/server.key") &&
      !Run({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-out",
            "server.key"}))
    return false;
  ca = QSslCertificate(ReadAll(folder + "/ca.pem"), QSsl::Pem);
  key = QSslKey(ReadAll(folder + "/server.key"), QSsl::Ec, QSsl::Pem);
  if (ca.isNull() || key.isNull()) {
    error = "cannot load the CA or the server key from " + folder;
    return false;
  }
  return true;
}

QSslCertificate Certs::For(const QString& host) {
  // Init takes the mutex itself and the mutex is not recursive, so it must be called before the
  // lock below.
  if (!Init()) return QSslCertificate();
  QMutexLocker guard(&lock);
  const QString name = host.toLower();
  if (!HostName(name)) return QSslCertificate();
  auto found = issued.constFind(name);
  if (found != issued.constEnd()) return *found;
  const QString file = folder + "/" + name + ".pem";
  QSslCertificate certificate(ReadAll(file), QSsl::Pem);
  if (certificate.isNull()) {
    const QString request = name + ".csr";
    // The shift leaves at most 63 bits, so the serial fits eight bytes as a positive number.
    const QString serial =
        "0x" + QString::number(QRandomGenerator::global()->generate64() >> 1, 16);
    // The request is made with the shared server key, then signed by the CA. Only the signing uses
    // the host section, so only it passes the name on.
    if (!Run({"req", "-new", "-config", "openssl.cnf", "-key", "server.key", "-subj", "/CN=" + name,
              "-out", request}) ||
        !Run({"x509", "-req", "-in", request, "-CA", "ca.pem", "-CAkey", "ca.key", "-set_serial",
              serial, "-days", "825", "-extfile", "openssl.cnf", "-extensions", "host", "-out",
              name + ".pem"},
             name))
      return QSslCertificate();
    QFile::remove(folder + "/" + request);
    certificate = QSslCertificate(ReadAll(file), QSsl::Pem);
  }
  // Failures are not remembered, so the next call for that host tries again.
  if (!certificate.isNull()) issued.insert(name, certificate);
  return certificate;
}

}  // namespace svc
