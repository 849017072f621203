// libFuzzer target for the enrolment answer: what it accepts is whole and within its bounds,
// and a refusal always says why.

#include "Check.h"
#include "library/Enrolment.h"

#include <QSet>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QString why;
  const std::optional<Enrolment> e = Enrolment::Parse(
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size)), &why);
  if (!e) {
    CHECK(!why.isEmpty());
    return 0;
  }
  CHECK(why.isEmpty());
  CHECK(e->lid.size() == 12);
  CHECK(!e->key.isEmpty() && e->key.size() <= 4 * Enrolment::kMaxKey);
  CHECK(!e->courses.isEmpty() && e->courses.size() <= Enrolment::kMaxCourses);
  QSet<QByteArray> seen;
  for (const Enrolment::Course& c : e->courses) {
    CHECK(c.cid.size() == 12 && !seen.contains(c.cid));
    seen.insert(c.cid);
    const QJsonValue name = c.info.value("name");
    CHECK(name.isString() && !name.toString().trimmed().isEmpty());
    CHECK(name.toString().size() <= Enrolment::kMaxName);
  }
  return 0;
}
