#pragma once

// What the synchronisation's tests share: the enrolment, stored courses and their rows, and
// pictures to serve.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace sync_fixture {

const QByteArray kLid = QByteArray::fromHex("0123456789abcdef01234567");
const QByteArray kKey = "the-key";

inline QByteArray Cid(char c) {
  return QByteArray(12, c);
}

// A real picture, padded with zero bytes to size when that is larger; a name makes it differ.
inline QByteArray Png(const QString& name = QString(), qint64 size = 0) {
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(QColor(qHash(name) & 0xffffff));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  if (size > bytes.size()) bytes.append(QByteArray(int(size - bytes.size()), '\0'));
  return bytes;
}

inline QJsonObject Json(const char* text) {
  return QJsonDocument::fromJson(text).object();
}

struct Stored {
  QString name;
  QByteArray info, data;
  long long sync;
  long long last;
};

inline Stored Row(const QByteArray& cid) {
  QSqlQuery q;
  q.prepare("SELECT info, data, sync, last FROM courses WHERE lid=? AND cid=?");
  q.addBindValue(kLid);
  q.addBindValue(cid);
  q.exec();
  if (!q.next()) return {};
  return {QJsonDocument::fromJson(q.value(0).toByteArray()).object().value("name").toString(),
          q.value(0).toByteArray(), q.value(1).toByteArray(), q.value(2).toLongLong(),
          q.value(3).toLongLong()};
}

// The enrolment the courses belong to; true when stored.
inline bool Enrol() {
  QSqlQuery q;
  q.prepare("INSERT INTO licenses (lid, key, user) VALUES (?, ?, '{}')");
  q.addBindValue(kLid);
  q.addBindValue(kKey);
  return q.exec();
}

// A stored course in folder whose description the service may have replaced; true when stored.
inline bool Add(const QByteArray& cid, const QString& name, long long sync, const QString& folder) {
  QSqlQuery q;
  q.prepare("INSERT INTO courses (lid, cid, info, data, path, sync, last) VALUES (?,?,?,?,?,?,0)");
  q.addBindValue(kLid);
  q.addBindValue(cid);
  q.addBindValue(QString(R"({"name":"%1"})").arg(name));
  q.addBindValue(QByteArray("[]"));
  q.addBindValue(folder);
  q.addBindValue(sync);
  return q.exec();
}

inline QByteArray Repeat(const QByteArray& one, int times, char separator = ',') {
  QByteArray out;
  out.reserve((one.size() + 1) * times);
  for (int i = 0; i < times; ++i) out += (i ? QByteArray(1, separator) : QByteArray()) + one;
  return out;
}

// A synchronisation answer with a new description.
inline QByteArray Answer(const QByteArray& info, const QByteArray& data) {
  return "{\"sec\":\"" + QByteArray::fromHex("0000000000000777").toBase64() +
         "\",\"crs\":{\"info\":" + info + ",\"data\":" + data + "}}";
}

inline QByteArray Items(const QByteArray& item, int times) {
  return "[" + Repeat(item, times) + "]";
}

// An item whose arrays reach the given depth, itself counted.
inline QByteArray Nested(int depth) {
  return "{\"type\":\"txt\",\"stat\":1,\"x\":" + QByteArray(depth - 1, '[') +
         QByteArray(depth - 1, ']') + "}";
}

}  // namespace sync_fixture
