#pragma once

#include "Request.h"

#include <QString>

namespace svc {

class Content;
class Journal;

// The host names the stand-in answers for, from the edition's build settings.
struct Hosts {
  QString api;      // API endpoint host
  QString apiPath;  // path of the endpoint's base address, without a trailing "/"
  QString site;     // web site host
  QString domain;   // content domain of the dl<N> hosts
  QString product;  // product identifier the API query must carry

  static Hosts Built();
  bool Known(const QString& host) const;
  int Download(const QString& host) const;  // N of dl<N>.<domain>, or -1
};

// Turns one request into its answer: the API kinds, version check, images, media ranges and
// site pages. Accepted event uploads go to the journal.
class Handler {
public:
  Handler(const Content& content, Journal& journal, const Hosts& hosts);

  Reply Answer(const Request& request) const;

  static QByteArray Stamp(quint64 sync);  // 8 bytes, big-endian

private:
  Reply Api(const Request& request) const;
  Reply Sync(const QByteArray& body) const;
  Reply ExamCheck(const QByteArray& body) const;
  Reply Enrol(const QByteArray& body) const;
  Reply Event(const QByteArray& body) const;
  Reply Image(const QString& encoded) const;
  Reply Media(const Request& request, int host) const;
  Reply Site(const Request& request) const;

  const Content& content;
  Journal& journal;
  Hosts hosts;
};

}  // namespace svc
