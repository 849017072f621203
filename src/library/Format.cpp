/*
 * Turns the raw JSON of a course into what the course view shows. Layout filters the items through
 * Visible and returns entries that refer to one another by index, so the list must be kept whole
 * and in its order. The description builders wrap the service's HTML and pass it through Inert,
 * which parses it in a document that loads nothing and falls back to plain text when the HTML
 * names a resource. No function keeps state between calls.
 */
#include "Format.h"

#include <QRegularExpression>
#include <QTextDocument>
#include <QTextFormat>
#include <QTime>
#include <QVariant>

#include <climits>

namespace Format {

namespace {

const QString kLinks = QStringLiteral("<style>a {color: #FF0}</style>");
const QString kBlock = QStringLiteral("<div style='line-height: 1.1;'>");

bool Media(const QString& type) {
  return type == "vid" || type == "aud";
}

// A document that never reads a resource, and remembers being asked for one.
class Probe : public QTextDocument {
public:
  bool asked = false;

protected:
  // Replaces QTextDocument's own loading. The empty variant stands for a resource not found, and
  // asked tells Inert that parsing wanted one.
  QVariant loadResource(int, const QUrl&) override {
    asked = true;
    return {};
  }
};

}  // namespace

bool Visible(const QJsonObject& item) {
  // A missing "stat" reads as 0, so an item without it is hidden too.
  if (item.value("stat").toInt() == 0) return false;
  return !(Media(item.value("type").toString()) && item.value("cdn").toArray().isEmpty());
}

QVector<Entry> Layout(const QJsonArray& items) {
  static const QStringList kinds = {"vid", "aud", "txt", "dls", "exm"};
  QVector<Entry> out;
  int segment = -1;
  int preq = -1;
  int counter = 0;
  for (const QJsonValue& v : items) {
    QJsonObject item = v.toObject();
    if (!Visible(item)) continue;
    QString type = item.value("type").toString();
    if (type == "seg") {
      out.push_back({item, 0, -1, -1});
      segment = out.size() - 1;
      continue;
    }
    ++counter;
    if (!kinds.contains(type)) continue;
    // The entry takes the old preq before an exam replaces it, so an exam never gates itself. A
    // video, an unknown type, a prerequisite exam and a text give entries numbered 1, 3 and 4, and
    // the text's preq is index 1.
    out.push_back({item, counter, segment, preq});
    if (type == "exm" && item.value("exam").toObject().value("preq").toInt() != 0)
      preq = out.size() - 1;
  }
  return out;
}

QByteArray Id(const QString& hex) {
  return QByteArray::fromHex(hex.toLatin1());
}

int Seconds(const QJsonObject& item) {
  QString type = item.value("type").toString();
  // A document from the network may carry any number: minutes are bounded before they are
  // multiplied, and the result is kept in range.
  auto minutes = [](const QJsonValue& v) {
    // INT_MAX minutes times 60 is about 129 billion, which fits 64 bits but not an int; the bound
    // at the end of Seconds brings it back into range.
    return qBound<qint64>(0, v.toVariant().toLongLong(), INT_MAX) * 60;
  };
  qint64 s = 0;
  if (Media(type))
    s = item.value("time").toVariant().toLongLong() / 1000;
  else if (type == "txt" || type == "dls")
    s = minutes(item.value("time"));
  else if (type == "exm")
    s = minutes(item.value("exam").toObject().value("time"));
  return int(qBound<qint64>(0, s, INT_MAX));
}

QString Time(int seconds) {
  // Formatted as a time of day: a day or more has no text.
  if (seconds < 0 || seconds >= 24 * 3600) return {};
  static const QRegularExpression lead("^0:0?");
  // 5 gives "0:00:05" and then "0:05", 605 gives "10:05", and 3725 keeps its hour as "1:02:05".
  return QTime::fromMSecsSinceStartOfDay(seconds * 1000).toString("h:mm:ss").remove(lead);
}

QString Mark(bool ltr) {
  return ltr ? QStringLiteral("\u200E") : QStringLiteral("\u200F");
}

bool HasText(const QString& html) {
  static const QRegularExpression space("\\s");
  Probe doc;
  doc.setHtml(html);
  return !doc.toPlainText().remove(space).isEmpty();
}

QString Inert(const QString& html) {
  Probe doc;
  doc.setHtml(html);
  bool reads = doc.asked;
  // Parsing alone need not load a picture, so the formats are searched as well as asked.
  for (const QTextFormat& f : doc.allFormats())
    reads = reads || f.isImageFormat() || f.hasProperty(QTextFormat::BackgroundImageUrl);
  if (!reads) return html;
  // Escaping comes before the line breaks are put in, or the break tags would be escaped with the
  // text.
  return doc.toPlainText()
      .remove(QChar::ObjectReplacementCharacter)
      .toHtmlEscaped()
      .replace('\n', "<br>");
}

QString ContentDesc(const QString& desc, bool ltr) {
  return Inert(kLinks + kBlock + Mark(ltr) + desc + "</div>");
}

QString SegmentDesc(const QString& desc) {
  return Inert(kLinks + kBlock + desc + "</div>");
}

QString CourseDesc(const QString& desc, bool ltr) {
  return Inert(kBlock + Mark(ltr) + desc + "</div>");
}

QString Images(const QString& text, const QString& dataDir) {
  return QString(text).replace("/img", dataDir);
}

bool Linkable(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (scheme == "mailto") return !url.path().isEmpty();
  return (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

bool Passed(const QJsonObject& progress, const QString& examId) {
  // Hexadecimal identifiers name the same exam in either case.
  for (const QJsonValue& v : progress.value("exams").toArray())
    if (v.toString().compare(examId, Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace Format
