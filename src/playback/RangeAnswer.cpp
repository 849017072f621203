#include "playback/RangeAnswer.h"

#include "playback/Kivo.h"

#include <QNetworkReply>
#include <QRegularExpression>

#include <cstring>

static_assert(sizeof Kivo::Magic - 1 == RangeAnswer::Lead, "the start judged is the magic");

RangeAnswer::Verdict RangeAnswer::Head(QNetworkReply* reply) const {
  const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
  const bool decoded = !encoding.isEmpty() && encoding != "identity";
  qint64 length = -1;
  if (!decoded && reply->hasRawHeader("Content-Length")) {
    bool ok = false;
    length = reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
    // A length that is no number declares nothing the writer could trust: refused below.
    if (!ok || length < 0) length = -2;
  }
  return Head(reply->rawHeader("Content-Type"), reply->rawHeader("Content-Range"), length);
}

RangeAnswer::Verdict RangeAnswer::Head(const QByteArray& type, const QByteArray& range,
                                       qint64 length) const {
  // A kivo file is never text: any text type (a portal's page, a proxy's notice) is refused.
  const QByteArray mime = type.split(';').first().trimmed().toLower();
  if (mime.startsWith("text/") || mime == "application/xhtml+xml") return Page;
  if (length == -2) return Length;
  const qint64 missing = size - offset;
  if (!range.isEmpty()) {
    static const QRegularExpression form(
        "^\\s*bytes\\s+([0-9]{1,18})-([0-9]{1,18})/([0-9]{1,18}|\\*)\\s*$");
    const auto m = form.match(QString::fromLatin1(range));
    if (!m.hasMatch()) return Elsewhere;
    const qint64 first = m.captured(1).toLongLong(), last = m.captured(2).toLongLong();
    if (first != offset || last < first || last >= size) return Elsewhere;
    if (m.captured(3) != "*" && m.captured(3).toLongLong() != size) return Elsewhere;
    // A range may hold less than the rest of the file; its length must agree with it.
    if (length >= 0 && length != last - first + 1) return Length;
    return Take;
  }
  // Without a range the service sends the file from the offset to its end: a declared length
  // says exactly how much that is. Shorter is some other body, longer another offset.
  if (length >= 0 && length != missing) return Length;
  return Take;
}

RangeAnswer::Verdict RangeAnswer::Start(const QByteArray& first, bool ended) const {
  if (offset != 0) return Take;
  if (first.size() < Lead) return ended ? Magic : Wait;
  return std::memcmp(first.constData(), Kivo::Magic, Lead) == 0 ? Take : Magic;
}

RangeAnswer::Verdict RangeAnswer::Judge(QNetworkReply* reply, bool ended) const {
  const Verdict v = Head(reply);
  return v == Take ? Start(reply->peek(Lead), ended) : v;
}
