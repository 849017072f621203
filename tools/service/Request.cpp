/*
 * Finds request headers by name and builds replies that carry just a status.
 */
#include "Request.h"

namespace svc {

QByteArray Request::Header(const QByteArray& name) const {
  for (const auto& header : headers)
    if (header.first.compare(name, Qt::CaseInsensitive) == 0) return header.second;
  // A missing header gives a null array, for which isEmpty() holds.
  return {};
}

Reply Reply::Status(int status) {
  Reply reply;
  reply.status = status;
  return reply;
}

}  // namespace svc
