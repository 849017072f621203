#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>

#include <functional>
#include <optional>

namespace svc {

// The stand-in's content root on disk (layout in README.md). Writers are for tests and tools;
// readers are what the service answers from. Every file is replaced atomically, so the service
// may read while a test writes. Identifiers are the 12 raw bytes the player sends.
class Content {
public:
  struct Enrolment {
    QByteArray key;     // access key; media paths carry its MD5 digest
    QJsonObject user;   // progress record, for importers
    QJsonObject info;   // summary, for importers
    QJsonObject waits;  // exam id (hex) -> seconds still to wait, answered as "x-wait"
  };

  struct Course {
    QJsonObject info;
    QJsonArray data;
    quint64 sync = 0;
  };

  explicit Content(const QString& root);

  QString Root() const { return root; }

  bool AddEnrolment(const QByteArray& lid, const QByteArray& key, const QJsonObject& user = {},
                    const QJsonObject& info = {});
  bool AddCourse(const QByteArray& lid, const QByteArray& cid, const QJsonObject& info,
                 const QJsonArray& data, quint64 sync);
  bool SetStamp(const QByteArray& lid, const QByteArray& cid, quint64 sync);
  bool SetWait(const QByteArray& lid, const QByteArray& exam, int seconds);
  // An enrolment code that the enrolment request answers with the enrolment lid.
  bool AddCode(const QByteArray& lid, const QString& code);
  // An "x-wait" sent as written, also one that is no number of seconds.
  bool SetWait(const QByteArray& lid, const QByteArray& exam, const QByteArray& header);
  bool AddImage(const QString& name, const QByteArray& bytes);
  bool AddMedia(const QByteArray& lid, const QByteArray& cid, const QByteArray& id, bool low,
                const QByteArray& bytes, const QList<int>& hosts);
  bool AddMediaFile(const QByteArray& lid, const QByteArray& cid, const QByteArray& id, bool low,
                    const QString& source, const QList<int>& hosts);
  bool SetVersion(const QByteArray& body);

  std::optional<Enrolment> FindEnrolment(const QByteArray& lid) const;
  std::optional<Course> FindCourse(const QByteArray& lid, const QByteArray& cid) const;
  // The enrolment a code names (exact match); empty when none does.
  QByteArray FindCode(const QString& code) const;
  // The course identifiers of an enrolment, in ascending order.
  QList<QByteArray> Courses(const QByteArray& lid) const;
  // Media are looked up by the hex path parts of a download address; empty when absent.
  QString MediaFile(const QString& lid, const QString& cid, const QString& name) const;
  QList<int> MediaHosts(const QString& lid, const QString& cid, const QString& name) const;
  QString ImageFile(const QString& name) const;
  QString SiteFile(const QString& path) const;
  QByteArray Version() const;

  // The download hosts a "cdn" mask names: bit b stands for the pair 2b and 2b + 1, and a
  // mask of 0 or less for bit 0 only.
  static QList<int> Hosts(int mask);
  // The cache file name of a content: lower-case hex, "L" for the low variant, ".kivo".
  static QString MediaName(const QByteArray& id, bool low);
  // A single plain file name: not empty, not "." or "..", no separator, no NUL.
  static bool SafeName(const QString& name);

private:
  QString EnrolmentDir(const QByteArray& lid) const;
  QString CourseDir(const QByteArray& lid, const QByteArray& cid) const;
  bool WriteMediaHosts(const QString& file, const QList<int>& hosts);
  // Reads an existing enrolment.json, lets edit change it, and writes it back, under the lock.
  bool EditEnrolment(const QByteArray& lid, const std::function<void(QJsonObject&)>& edit);

  QString root;
  mutable QMutex lock;  // serialises read-modify-write of the JSON files
};

}  // namespace svc
