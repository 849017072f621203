// libFuzzer target for the version answer: the first two bytes are the running version, the
// rest the answer. Only the three notices come out, and never one for a version that is not
// newer than the running one.

#include "Check.h"
#include "service/VersionAnswer.h"

#include <QList>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int running = data[0] << 8 | data[1];
  const QByteArray body(reinterpret_cast<const char*>(data + 2), int(size - 2));
  const int code = VersionAnswer::Code(body, running);
  CHECK(code == 0 || code == 1 || code == 550);
  const QList<QByteArray> parts = body.trimmed().split('-');
  if (parts.size() != 2 || parts[1].toInt() <= running) CHECK(code == 0);
  if (code == 550) CHECK(parts[0].toInt() > running);
  return 0;
}
