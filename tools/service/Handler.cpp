/*
 * Turns a parsed request into a reply, choosing by host name between the API, the numbered
 * download hosts and the site. API posts are binary: the first byte selects the method that
 * decodes the rest, and each length is checked before its fields are read. Answers come from
 * Content, which is only read here; uploaded events go to the journal, the one thing a request
 * changes. Refusals are returned as plain status replies.
 */
#include "Handler.h"

#include "BuildConfig.h"
#include "Content.h"
#include "Journal.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <QtEndian>

#include <algorithm>

namespace svc {

namespace {

// Every request body starts with its kind and the platform number.
constexpr char Platform = 2;
constexpr int Id = 12;

Reply Typed(const QByteArray& type, const QByteArray& body) {
  Reply reply;
  reply.headers.append({"Content-Type", type});
  reply.body = body;
  return reply;
}

// The suffix is compared in lower case, so "A.PNG" is image/png; an unknown or missing one falls
// back to plain bytes.
QByteArray TypeOf(const QString& file) {
  const QString suffix = QFileInfo(file).suffix().toLower();
  if (suffix == "png") return "image/png";
  if (suffix == "jpg" || suffix == "jpeg") return "image/jpeg";
  if (suffix == "gif") return "image/gif";
  if (suffix == "svg") return "image/svg+xml";
  if (suffix == "webp") return "image/webp";
  if (suffix == "html" || suffix == "htm") return "text/html; charset=utf-8";
  if (suffix == "css") return "text/css";
  if (suffix == "txt") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

// Only names the file and the starting byte; nothing is opened or read here.
Reply FileReply(const QString& file, qint64 offset = 0) {
  Reply reply;
  reply.headers.append({"Content-Type", TypeOf(file)});
  reply.file = file;
  reply.offset = offset;
  return reply;
}

// Empty text fails, so a missing query item counts as no number. Negative values pass, and a
// caller that can't use them must check. The plus sign is refused separately because toLongLong()
// accepts it.
bool Number(const QString& text, qint64* value) {
  bool ok = false;
  *value = text.toLongLong(&ok);
  return ok && !text.startsWith('+');
}

}  // namespace

Hosts Hosts::Built() {
  const QUrl api(QStringLiteral(ORVANE_API_BASE));
  Hosts hosts;
  hosts.api = api.host().toLower();
  // Trailing slashes are cut because Api adds its own: "/api/" becomes "/api", and "/" becomes
  // empty.
  hosts.apiPath = api.path();
  while (hosts.apiPath.endsWith('/')) hosts.apiPath.chop(1);
  hosts.site = QStringLiteral(ORVANE_SITE_HOST).toLower();
  hosts.domain = QStringLiteral(ORVANE_CONTENT_DOMAIN).toLower();
  hosts.product = QStringLiteral(ORVANE_PRODUCT_ID).toLower();
  return hosts;
}

// Compares exactly against lower-case names, so the host has to be passed in lower case.
bool Hosts::Known(const QString& host) const {
  return host == api || host == site || Download(host) >= 0;
}

int Hosts::Download(const QString& host) const {
  const QString tail = "." + domain;
  if (!host.startsWith("dl") || !host.endsWith(tail)) return -1;
  // The length can't be negative: the tail starts with a dot and the host with "dl", so the two
  // never overlap. With nothing between them the number is empty and the pattern refuses it.
  const QString number = host.mid(2, host.size() - 2 - tail.size());
  // Allows 0 to 999 without leading zeros, so each host has one spelling: "dl7" gives 7, "dl07"
  // gives -1.
  static const QRegularExpression digits("^(0|[1-9][0-9]{0,2})$");
  return digits.match(number).hasMatch() ? number.toInt() : -1;
}

Handler::Handler(const Content& content_, Journal& journal_, const Hosts& hosts_)
    : content(content_), journal(journal_), hosts(hosts_) {}

// Always eight bytes, high byte first, whatever the machine's byte order: 258 ends in 01 02 after
// six zero bytes.
QByteArray Handler::Stamp(quint64 sync) {
  QByteArray bytes(8, 0);
  qToBigEndian(sync, bytes.data());
  return bytes;
}

// The method is checked before the host, so a PUT to an unknown host gets 405 and not 502. POST is
// accepted by the API alone.
Reply Handler::Answer(const Request& request) const {
  if (request.method != "GET" && request.method != "POST") return Reply::Status(405);
  if (request.host == hosts.api) return Api(request);
  const int download = hosts.Download(request.host);
  if (download >= 0) return request.method == "GET" ? Media(request, download) : Reply::Status(405);
  if (request.host == hosts.site)
    return request.method == "GET" ? Site(request) : Reply::Status(405);
  return Reply::Status(502);
}

Reply Handler::Api(const Request& request) const {
  if (!request.path.startsWith(hosts.apiPath + "/")) return Reply::Status(404);
  // Keeps the leading slash: with the base "/api", "/api/img/a.png" becomes "/img/a.png".
  const QString path = request.path.mid(hosts.apiPath.size());
  const QUrlQuery query(request.query);
  qint64 version = 0;
  // Applies to every API path, the GET ones included. The version has to be a number, but its
  // value changes nothing in the answer.
  if (query.queryItemValue("p") != "2" || !Number(query.queryItemValue("v"), &version) ||
      query.queryItemValue("u").toLower() != hosts.product)
    return Reply::Status(400);

  if (path == "/") {
    if (request.method != "POST") return Reply::Status(405);
    if (request.Header("Content-Type") != "application/octet-stream") return Reply::Status(415);
    const QByteArray& body = request.body;
    // The size is tested first, so that both leading bytes exist when they are read.
    if (body.size() < 2 || body[1] != Platform) return Reply::Status(400);
    // Plain char may be signed; the cast keeps kinds above 127 from turning negative.
    switch (static_cast<unsigned char>(body[0])) {
      case 11:
        return Sync(body);
      case 20:
        return Enrol(body);
      case 50:
        return ExamCheck(body);
      case 110:
      case 111:
        return Event(body);
      default:
        return Reply::Status(400);
    }
  }
  if (request.method != "GET") return Reply::Status(405);
  if (path == "/player/") return Typed("text/plain", content.Version());
  if (path.startsWith("/img/")) return Image(path.mid(5));
  return Reply::Status(404);
}

// 11, 2, lid, cid, the player's stamp (8 bytes big-endian).
Reply Handler::Sync(const QByteArray& body) const {
  // 2 + 24 + 8 = 34 bytes exactly.
  if (body.size() != 2 + 2 * Id + 8) return Reply::Status(400);
  const QByteArray lid = body.mid(2, Id), cid = body.mid(2 + Id, Id);
  const auto course = content.FindCourse(lid, cid);
  if (!content.FindEnrolment(lid) || !course) return Reply::Status(404);
  const QByteArray stored = Stamp(course->sync);
  QJsonObject answer;
  // The course is sent on any difference, also when the player's stamp is the higher one. With
  // equal stamps the answer holds only "sec".
  if (body.mid(2 + 2 * Id) != stored)
    answer["crs"] = QJsonObject{{"info", course->info}, {"data", course->data}};
  answer["sec"] = QString::fromLatin1(stored.toBase64());
  return Typed("application/json", QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

// 20, 2, the enrolment code as UTF-8; the enrolment with its courses' summaries.
Reply Handler::Enrol(const QByteArray& body) const {
  const QByteArray lid = content.FindCode(QString::fromUtf8(body.mid(2)));
  const auto enrolment = lid.isEmpty() ? std::nullopt : content.FindEnrolment(lid);
  if (!enrolment) return Reply::Status(404);
  QJsonArray courses;
  for (const QByteArray& cid : content.Courses(lid))
    if (const auto course = content.FindCourse(lid, cid))
      courses.append(
          QJsonObject{{"cid", QString::fromLatin1(cid.toHex())}, {"info", course->info}});
  const QJsonObject answer{{"lid", QString::fromLatin1(lid.toHex())},
                           {"key", QString::fromUtf8(enrolment->key)},
                           {"user", enrolment->user},
                           {"info", enrolment->info},
                           {"courses", courses}};
  return Typed("application/json", QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

// 50, 2, lid, exam id; the wait still due goes out as "x-wait".
Reply Handler::ExamCheck(const QByteArray& body) const {
  if (body.size() != 2 + 2 * Id) return Reply::Status(400);
  const auto enrolment = content.FindEnrolment(body.mid(2, Id));
  if (!enrolment) return Reply::Status(404);
  Reply reply;
  const QString exam = QString::fromLatin1(body.mid(2 + Id, Id).toHex());
  // Three cases: a string goes out as written, another stored value as a whole number, and an exam
  // without an entry gets a reply without the header.
  const QJsonValue wait = enrolment->waits.value(exam);
  if (wait.isString())
    reply.headers.append({"x-wait", wait.toString().toLatin1()});
  else if (!wait.isUndefined())
    reply.headers.append({"x-wait", QByteArray::number(wait.toVariant().toLongLong())});
  return reply;
}

// 110 or 111, 2, lid, cid, then the event: watched ranges of a media, or an exam result.
Reply Handler::Event(const QByteArray& body) const {
  Upload upload;
  upload.kind = static_cast<unsigned char>(body[0]);
  upload.record = body;
  // Two leading bytes and three identifiers make 38 bytes, the same for both kinds.
  const int head = 2 + 3 * Id;
  if (body.size() < head) return Reply::Status(400);
  upload.lid = body.mid(2, Id);
  upload.cid = body.mid(2 + Id, Id);
  upload.id = body.mid(2 + 2 * Id, Id);
  const char* bytes = body.constData();
  if (upload.kind == 110) {
    // Each range is two signed 16-bit numbers, high byte first. A body of 46 bytes holds two
    // ranges, and one of 38 holds none and is still accepted.
    if ((body.size() - head) % 4 != 0) return Reply::Status(400);
    for (int at = head; at < body.size(); at += 4)
      upload.ranges.append(
          {qFromBigEndian<qint16>(bytes + at), qFromBigEndian<qint16>(bytes + at + 2)});
  } else {
    // One signed byte for the result, then 13 bytes per answer: the identifier and a signed byte.
    // A body of 65 bytes is 38 + 1 + 26, so two answers.
    if (body.size() < head + 1 || (body.size() - head - 1) % (Id + 1) != 0)
      return Reply::Status(400);
    upload.correct = static_cast<signed char>(body[head]);
    for (int at = head + 1; at < body.size(); at += Id + 1)
      upload.answers.append({body.mid(at, Id), static_cast<signed char>(body[at + Id])});
  }
  // Checked before the journal is touched, so a refused upload leaves no entry.
  if (!content.FindEnrolment(upload.lid) || !content.FindCourse(upload.lid, upload.cid))
    return Reply::Status(404);
  journal.Add(upload);
  return Reply::Status(200);
}

Reply Handler::Image(const QString& encoded) const {
  // A name that decodes to a path (or to nothing) never reaches the disk.
  const QString file = content.ImageFile(QUrl::fromPercentEncoding(encoded.toUtf8()));
  return file.isEmpty() ? Reply::Status(404) : FileReply(file);
}

// /<lid hex>/<MD5 of the key, hex>/<cid hex>/<id hex>[L].kivo with bytes, r, f, v in any order.
Reply Handler::Media(const Request& request, int host) const {
  const QStringList parts = request.path.split('/');
  // The leading slash makes the first part empty, so five parts mean exactly four names.
  if (parts.size() != 5 || !parts[0].isEmpty()) return Reply::Status(404);
  const QUrlQuery query(request.query);
  qint64 bytes = 0, attempt = 0, format = 0, version = 0;
  // All four numbers must be present and well formed, but only "bytes" is used further on.
  if (!Number(query.queryItemValue("bytes"), &bytes) || bytes < 0 ||
      !Number(query.queryItemValue("r"), &attempt) || !Number(query.queryItemValue("f"), &format) ||
      !Number(query.queryItemValue("v"), &version))
    return Reply::Status(400);

  const auto enrolment = content.FindEnrolment(QByteArray::fromHex(parts[1].toLatin1()));
  const QByteArray digest =
      QCryptographicHash::hash(enrolment ? enrolment->key : QByteArray(), QCryptographicHash::Md5)
          .toHex();
  // The length is checked on the text because fromHex() skips foreign characters, so a longer text
  // could decode to a known identifier. The digest is compared in lower-case hex. This comes
  // before the file lookup, so a wrong key gets 403 whether or not the file exists.
  if (!enrolment || parts[1].size() != 2 * Id || parts[2].toLatin1() != digest)
    return Reply::Status(403);

  const QString file = content.MediaFile(parts[1], parts[3], parts[4]);
  QList<int> holders = content.MediaHosts(parts[1], parts[3], parts[4]);
  // A file without a usable host list is answered like a missing one.
  if (file.isEmpty() || holders.isEmpty()) return Reply::Status(580);
  if (!holders.contains(host)) {
    // The status names a host that does hold it, for clients that follow it.
    std::sort(holders.begin(), holders.end());
    // With holders 5 and 4 and a request to host 7, the lowest is 4 and the status 304. A lowest
    // holder above 99 gives 300, which keeps the status below 400.
    return Reply::Status(300 + (holders.first() <= 99 ? holders.first() : 0));
  }
  // A cache longer than the file is answered as the service answers it: "fetch again from 0",
  // which playback (whose query starts with "bytes") reads in 500 and the download list in 400.
  if (bytes > QFileInfo(file).size())
    return Reply::Status(request.query.startsWith("bytes=") ? 500 : 400);
  Reply reply = FileReply(file, bytes);
  // Relies on FileReply adding Content-Type as the first header.
  reply.headers.first().second = "application/octet-stream";
  return reply;
}

Reply Handler::Site(const Request& request) const {
  // Decoded before SiteFile checks the parts, so an encoded ".." or slash is judged by what it
  // stands for.
  const QString file = content.SiteFile(QUrl::fromPercentEncoding(request.path.toUtf8()));
  return file.isEmpty() ? Reply::Status(404) : FileReply(file);
}

}  // namespace svc
