// libFuzzer target for the course description reader. An input that is JSON is a description:
// an item list, or an object with the summary "info", the item list "data" and the progress
// record "user". It is checked against the bounds, then laid out, numbered and timed as the
// course view would, and its descriptions made into labels' markup. Any other input is markup.

#include "Check.h"
#include "library/Format.h"
#include "library/Limits.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

namespace {

// Markup made inert reads nothing and stays as it is.
void Markup(const QString& html) {
  const QString inert = Format::Inert(html);
  CHECK(Format::Inert(inert) == inert);
  Format::HasText(html);
}

void Description(const QJsonObject& info, const QJsonArray& items, const QJsonObject& user) {
  Limits::Check(info, items);
  const QVector<Format::Entry> entries = Format::Layout(items);
  CHECK(entries.size() <= items.size());
  int number = 0;
  for (int i = 0; i < entries.size(); ++i) {
    const Format::Entry& e = entries[i];
    const QString type = e.item.value("type").toString();
    CHECK(Format::Visible(e.item));
    CHECK(e.segment < i && e.preq < i);
    if (e.segment >= 0) CHECK(entries[e.segment].item.value("type").toString() == "seg");
    if (e.preq >= 0) CHECK(entries[e.preq].item.value("type").toString() == "exm");
    if (type == "seg") {
      CHECK(e.number == 0 && e.segment == -1 && e.preq == -1);
      continue;
    }
    CHECK(e.number > number);
    number = e.number;
    const QString id = e.item.value("_id").toString();
    CHECK(Format::Id(id).size() <= id.size() / 2 + 1);
    const int seconds = Format::Seconds(e.item);
    CHECK(seconds >= 0);
    CHECK(Format::Time(seconds).size() <= 8);
    Format::Passed(user, id);
    // Only short descriptions: a long one costs time and finds nothing a short one would not.
    const QString desc = e.item.value("desc").toString();
    if (desc.size() < 4096) {
      Markup(Format::ContentDesc(desc, number % 2));
      Markup(Format::SegmentDesc(desc));
    }
    Format::Images(e.item.value("text").toString(), "/data");
  }
  const QString desc = info.value("desc").toString();
  if (desc.size() < 4096) Markup(Format::CourseDesc(desc, true));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Text documents need fonts, so a GUI application, which needs no screen offscreen.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError) {
    if (size < 8192) Markup(QString::fromUtf8(bytes));
    return 0;
  }
  if (doc.isArray()) {
    Description({}, doc.array(), {});
  } else {
    const QJsonObject o = doc.object();
    Description(o.value("info").toObject(), o.value("data").toArray(),
                o.value("user").toObject());
  }
  return 0;
}
