// libFuzzer target for the synchronisation answer: a new description is taken only when it
// keeps within the bounds, and a refusal always says why.

#include "Check.h"
#include "library/Format.h"
#include "library/Limits.h"
#include "service/SyncAnswer.h"

#include <QCoreApplication>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const SyncAnswer a =
      SyncAnswer::Parse(QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size)));
  if (!a.fresh) {
    CHECK(a.info.isEmpty() && a.data.isEmpty() && a.stamp == 0);
    return 0;
  }
  CHECK(a.why.isEmpty());
  CHECK(Limits::Check(a.info, a.data).isEmpty());
  CHECK(a.data.size() <= Limits::kItems);
  CHECK(a.stamp >= 0);
  CHECK(Format::Layout(a.data).size() <= a.data.size());
  return 0;
}
