#pragma once

#include <QByteArray>

class QNetworkReply;

// Whether an answer to a media request is the part of the file that was asked for: the bytes of
// the file from `offset` to its declared `size`, nothing else. A hotel's or a campus's network
// answers every plain request with its own sign-in page, and a server may ignore the offset and
// send the whole file; neither may reach a cache file, which the reader takes as the media.
// The headers are judged before the first byte is written; at offset 0 the body must begin as
// a kivo file does. A body that would carry the file past its size is refused by the writer.
class RangeAnswer {
public:
  enum Verdict {
    Take,       // the part asked for, as far as can be told
    Wait,       // too few bytes yet to judge the start of the body
    Page,       // a text or web page
    Elsewhere,  // a range that does not start at the offset asked for, or of another file size
    Length,     // a declared length other than the bytes still missing
    Magic,      // at offset 0, a body that is not a kivo file
    Overflow,   // more bytes than the file lacks
  };

  // The bytes of the body's start that Start judges.
  static constexpr int Lead = 4;

  RangeAnswer(qint64 offset, qint64 size) : offset(offset), size(size) {}

  // The answer's headers: Content-Type, Content-Range, and Content-Length unless the network
  // stack decodes the body (the length is then the encoded one's).
  Verdict Head(QNetworkReply* reply) const;
  // The same, from the header values (length -1 when none is declared).
  Verdict Head(const QByteArray& type, const QByteArray& range, qint64 length) const;
  // The body's first bytes; ended when no more will come. Only an answer from offset 0 has a
  // start to judge.
  Verdict Start(const QByteArray& first, bool ended) const;
  // Head, then Start on what the reply holds unread; ended when the answer has finished.
  Verdict Judge(QNetworkReply* reply, bool ended) const;

private:
  qint64 offset;
  qint64 size;
};
