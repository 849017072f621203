/*
 * Stores enrolments, courses, media, images and site pages as files in a directory tree under
 * root, with the records kept as JSON objects. Writers that are given identifiers check them
 * before they build a path from their hex form. Readers go to the disk on each call, so a change
 * shows in the next lookup and there is no cache to refresh. The lock is held around changes to
 * enrolment.json and course.json; readers take no lock and rely on Write putting a finished file
 * in place in one step. Waits and codes can be set only once the enrolment exists, and a stamp
 * only once its course does.
 */
#include "Content.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSaveFile>

namespace svc {

namespace {

// Creates missing parent folders first. QSaveFile collects the bytes in a temporary file and
// replaces the target in commit(), so a false result leaves the earlier content in place.
bool Write(const QString& path, const QByteArray& bytes) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // A short write, as on a full disk, must not be committed: the temporary file is dropped
  // instead.
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

// A failed read and a stored {} both return an empty object; only *ok tells them apart. It is
// false for a file that can't be opened, for malformed JSON and for a top level that is not an
// object.
QJsonObject ReadObject(const QString& path, bool* ok) {
  QFile file(path);
  *ok = false;
  if (!file.open(QIODevice::ReadOnly)) return {};
  QJsonParseError error;
  QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
  *ok = error.error == QJsonParseError::NoError && doc.isObject();
  return doc.object();
}

QByteArray Compact(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Hex path parts come from the network: only exact identifiers may name a folder.
bool HexId(const QString& text) {
  // 24 digits are the 12 identifier bytes. Upper case is refused because the folders are named by
  // toHex(), which writes lower case.
  static const QRegularExpression hex("^[0-9a-f]{24}$");
  return hex.match(text).hasMatch();
}

// Only the length matters: toHex() turns whatever the bytes are into 24 hex digits, so they can't
// add a separator to a path.
bool ValidId(const QByteArray& id) {
  return id.size() == 12;
}

}  // namespace

// Made absolute once, so a later change of the working directory does not move the content root.
Content::Content(const QString& root_) : root(QDir(root_).absolutePath()) {}

QString Content::EnrolmentDir(const QByteArray& lid) const {
  return root + "/enrolments/" + QString::fromLatin1(lid.toHex());
}

QString Content::CourseDir(const QByteArray& lid, const QByteArray& cid) const {
  return EnrolmentDir(lid) + "/" + QString::fromLatin1(cid.toHex());
}

// Creates or updates: a missing file reads as an empty object, which is then filled. In an
// existing one key, user and info are replaced, while waits and codes stay.
bool Content::AddEnrolment(const QByteArray& lid, const QByteArray& key, const QJsonObject& user,
                           const QJsonObject& info) {
  if (!ValidId(lid)) return false;
  QMutexLocker guard(&lock);
  const QString path = EnrolmentDir(lid) + "/enrolment.json";
  bool ok = false;
  QJsonObject object = ReadObject(path, &ok);
  object["key"] = QString::fromUtf8(key);
  object["user"] = user;
  object["info"] = info;
  if (!object.contains("waits")) object["waits"] = QJsonObject();
  return Write(path, Compact(object));
}

// Replaces the whole course.json; nothing of an earlier one is merged in. The enrolment need not
// exist yet.
bool Content::AddCourse(const QByteArray& lid, const QByteArray& cid, const QJsonObject& info,
                        const QJsonArray& data, quint64 sync) {
  if (!ValidId(lid) || !ValidId(cid)) return false;
  QJsonObject object;
  object["info"] = info;
  object["data"] = data;
  // Stamps use all 64 bits; a JSON number would round them.
  object["sync"] = QString::number(sync);
  QMutexLocker guard(&lock);
  return Write(CourseDir(lid, cid) + "/course.json", Compact(object));
}

bool Content::SetStamp(const QByteArray& lid, const QByteArray& cid, quint64 sync) {
  if (!ValidId(lid) || !ValidId(cid)) return false;
  QMutexLocker guard(&lock);
  const QString path = CourseDir(lid, cid) + "/course.json";
  bool ok = false;
  QJsonObject object = ReadObject(path, &ok);
  if (!ok) return false;
  object["sync"] = QString::number(sync);
  return Write(path, Compact(object));
}

// The edit runs while the lock is held, and QMutex is not recursive, so it must not call a method
// that takes the lock. An absent enrolment gives false rather than a new file without a key.
bool Content::EditEnrolment(const QByteArray& lid,
                            const std::function<void(QJsonObject&)>& edit) {
  QMutexLocker guard(&lock);
  const QString path = EnrolmentDir(lid) + "/enrolment.json";
  bool ok = false;
  QJsonObject object = ReadObject(path, &ok);
  if (!ok) return false;
  edit(object);
  return Write(path, Compact(object));
}

bool Content::SetWait(const QByteArray& lid, const QByteArray& exam, int seconds) {
  if (!ValidId(lid) || !ValidId(exam)) return false;
  return EditEnrolment(lid, [&](QJsonObject& object) {
    QJsonObject waits = object["waits"].toObject();
    // Zero is kept as a wait and still sent as "x-wait: 0"; only a negative number removes the
    // entry, and with it the header.
    if (seconds < 0)
      waits.remove(QString::fromLatin1(exam.toHex()));
    else
      waits[QString::fromLatin1(exam.toHex())] = seconds;
    object["waits"] = waits;
  });
}

bool Content::AddCode(const QByteArray& lid, const QString& code) {
  if (!ValidId(lid) || code.isEmpty()) return false;
  return EditEnrolment(lid, [&](QJsonObject& object) {
    // An enrolment without codes yields an empty array here, so the first code creates the list.
    QJsonArray codes = object["codes"].toArray();
    codes.append(code);
    object["codes"] = codes;
  });
}

bool Content::SetWait(const QByteArray& lid, const QByteArray& exam, const QByteArray& header) {
  if (!ValidId(lid) || !ValidId(exam)) return false;
  return EditEnrolment(lid, [&](QJsonObject& object) {
    QJsonObject waits = object["waits"].toObject();
    // Stored as a JSON string where the other overload stores a number. Handler::ExamCheck picks
    // the form of the header by that type.
    waits[QString::fromLatin1(exam.toHex())] = QString::fromLatin1(header);
    object["waits"] = waits;
  });
}

bool Content::AddImage(const QString& name, const QByteArray& bytes) {
  if (!SafeName(name)) return false;
  return Write(root + "/images/" + name, bytes);
}

// The list lies beside the media file under its full name plus ".hosts"; hosts 0 and 1 are written
// as [0,1].
bool Content::WriteMediaHosts(const QString& file, const QList<int>& hosts) {
  QJsonArray array;
  for (int host : hosts) array.append(host);
  return Write(file + ".hosts", QJsonDocument(array).toJson(QJsonDocument::Compact));
}

bool Content::AddMedia(const QByteArray& lid, const QByteArray& cid, const QByteArray& id, bool low,
                       const QByteArray& bytes, const QList<int>& hosts) {
  if (!ValidId(lid) || !ValidId(cid) || !ValidId(id)) return false;
  const QString file = CourseDir(lid, cid) + "/media/" + MediaName(id, low);
  // The media file goes first, and its host list only if that worked. The low variant has a name
  // of its own and therefore its own list.
  return Write(file, bytes) && WriteMediaHosts(file, hosts);
}

bool Content::AddMediaFile(const QByteArray& lid, const QByteArray& cid, const QByteArray& id,
                           bool low, const QString& source, const QList<int>& hosts) {
  if (!ValidId(lid) || !ValidId(cid) || !ValidId(id)) return false;
  const QString file = CourseDir(lid, cid) + "/media/" + MediaName(id, low);
  if (!QDir().mkpath(QFileInfo(file).absolutePath())) return false;
  // Copy beside the target and rename, so a reader never sees half a file.
  const QString part = file + ".part";
  // QFile::copy does not overwrite, so a part file left by an interrupted run would make the copy
  // fail.
  QFile::remove(part);
  if (!QFile::copy(source, part)) return false;
  // QFile::rename does not overwrite either, so the old file has to go first.
  QFile::remove(file);
  if (!QFile::rename(part, file)) return false;
  return WriteMediaHosts(file, hosts);
}

bool Content::SetVersion(const QByteArray& body) {
  return Write(root + "/version", body);
}

std::optional<Content::Enrolment> Content::FindEnrolment(const QByteArray& lid) const {
  if (!ValidId(lid)) return std::nullopt;
  bool ok = false;
  const QJsonObject object = ReadObject(EnrolmentDir(lid) + "/enrolment.json", &ok);
  if (!ok) return std::nullopt;
  Enrolment enrolment;
  enrolment.key = object["key"].toString().toUtf8();
  enrolment.user = object["user"].toObject();
  enrolment.info = object["info"].toObject();
  enrolment.waits = object["waits"].toObject();
  return enrolment;
}

// Reads the enrolments one by one in name order until one lists the code. If two share a code, the
// one with the lower hex identifier is returned.
QByteArray Content::FindCode(const QString& code) const {
  const QDir dir(root + "/enrolments");
  for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    const QByteArray lid = QByteArray::fromHex(name.toLatin1());
    // fromHex() skips characters that are not hex digits, so a foreign folder name still decodes
    // to something; the length check drops those of another size.
    if (!ValidId(lid)) continue;
    bool ok = false;
    const QJsonObject object = ReadObject(EnrolmentDir(lid) + "/enrolment.json", &ok);
    if (ok && object["codes"].toArray().contains(code)) return lid;
  }
  return {};
}

QList<QByteArray> Content::Courses(const QByteArray& lid) const {
  QList<QByteArray> out;
  if (!ValidId(lid)) return out;
  const QDir dir(EnrolmentDir(lid));
  for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    const QByteArray cid = QByteArray::fromHex(name.toLatin1());
    // A folder can exist without a course.json, for example when media were added before the
    // course; it is not listed.
    if (ValidId(cid) && QFile::exists(CourseDir(lid, cid) + "/course.json")) out << cid;
  }
  return out;
}

std::optional<Content::Course> Content::FindCourse(const QByteArray& lid,
                                                   const QByteArray& cid) const {
  if (!ValidId(lid) || !ValidId(cid)) return std::nullopt;
  bool ok = false;
  const QJsonObject object = ReadObject(CourseDir(lid, cid) + "/course.json", &ok);
  if (!ok) return std::nullopt;
  Course course;
  course.info = object["info"].toObject();
  course.data = object["data"].toArray();
  // Read back from the decimal string that AddCourse and SetStamp write; a missing or unreadable
  // stamp becomes 0.
  course.sync = object["sync"].toString().toULongLong();
  return course;
}

// The three patterns leave no room for a separator or "..", so the parts can be joined as they
// are. A ".hosts" list can't be fetched, since the name must end in ".kivo".
QString Content::MediaFile(const QString& lid, const QString& cid, const QString& name) const {
  static const QRegularExpression media("^[0-9a-f]{24}L?\\.kivo$");
  if (!HexId(lid) || !HexId(cid) || !media.match(name).hasMatch()) return {};
  const QString file = root + "/enrolments/" + lid + "/" + cid + "/media/" + name;
  return QFileInfo(file).isFile() ? file : QString();
}

QList<int> Content::MediaHosts(const QString& lid, const QString& cid, const QString& name) const {
  const QString file = MediaFile(lid, cid, name);
  QList<int> hosts;
  if (file.isEmpty()) return hosts;
  QFile list(file + ".hosts");
  if (!list.open(QIODevice::ReadOnly)) return hosts;
  // Entries that are no integers turn into -1 and are removed below: [4,"x",5] gives 4 and 5.
  for (const QJsonValue& value : QJsonDocument::fromJson(list.readAll()).array())
    hosts.append(value.toInt(-1));
  hosts.removeAll(-1);
  return hosts;
}

QString Content::ImageFile(const QString& name) const {
  if (!SafeName(name)) return {};
  const QString file = root + "/images/" + name;
  return QFileInfo(file).isFile() ? file : QString();
}

// Each part is checked alone, so ".." is refused wherever it stands. Empty parts are dropped:
// "/a//b" is the same as "/a/b", and "/" leads to the index.html of the site folder.
QString Content::SiteFile(const QString& path) const {
  const QStringList parts = path.split('/', Qt::SkipEmptyParts);
  for (const QString& part : parts)
    if (!SafeName(part)) return {};
  QString file = root + "/site/" + parts.join('/');
  if (QFileInfo(file).isDir()) file += "/index.html";
  return QFileInfo(file).isFile() ? file : QString();
}

QByteArray Content::Version() const {
  QFile file(root + "/version");
  // The default applies only when the file can't be opened; an empty file is answered as an empty
  // body.
  if (!file.open(QIODevice::ReadOnly)) return "33-33";
  return file.readAll();
}

QList<int> Content::Hosts(int mask) {
  if (mask <= 0) mask = 1;
  QList<int> hosts;
  // Mask 5 has bits 0 and 2 and gives hosts 0, 1, 4 and 5. Bits from 10 up are ignored, so mask
  // 1024 gives an empty list.
  for (int bit = 0; bit < 10; ++bit)
    if (mask & (1 << bit)) hosts << 2 * bit << 2 * bit + 1;
  return hosts;
}

QString Content::MediaName(const QByteArray& id, bool low) {
  return QString::fromLatin1(id.toHex()) + (low ? "L" : "") + ".kivo";
}

bool Content::SafeName(const QString& name) {
  return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') &&
         !name.contains('\\') && !name.contains(QChar(0));
}

}  // namespace svc
