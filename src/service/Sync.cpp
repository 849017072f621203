#include "service/Sync.h"

#include "BuildConfig.h"
#include "app/Edition.h"
#include "library/CourseFolder.h"
#include "library/Limits.h"
#include "service/PictureQueue.h"
#include "service/ReplyBound.h"
#include "service/SyncAnswer.h"
#include "service/SyncStore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QtEndian>

Sync::Sync(QNetworkAccessManager* nam, PictureQueue* pictures, QObject* parent)
    : QObject(parent), nam(nam), pictures(pictures) {}

QByteArray Sync::Num2Buf(long long value) {
  QByteArray buf(8, Qt::Uninitialized);
  qToBigEndian<qint64>(value, buf.data());
  return buf;
}

QString Sync::BasePath(const QByteArray& l, const QByteArray& key, const QByteArray& c) {
  return QStringLiteral("." ORVANE_CONTENT_DOMAIN "/") + l.toHex() + "/" +
         QCryptographicHash::hash(key, QCryptographicHash::Md5).toHex() + "/" + c.toHex() + "/";
}

void Sync::Open(const QByteArray& l, const QByteArray& c) {
  const int opened = ++opening;
  // The pictures the previous course still waited for are not this one's.
  pictures->Clear();
  emit Began(l, c);
  if (opened != opening) return;

  SyncStore::Row row;
  QSqlError err;
  if (!SyncStore::Read(l, c, &row, &err)) {
    if (err.type() != QSqlError::NoError) emit DbError(err);
    // The list offers stored courses only; one deleted meanwhile simply does not open.
    emit Failed(-1, 0, QString());
    return;
  }

  QNetworkRequest req{QUrl(API)};
  req.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
  QByteArray body;
  body.append(char(11)).append(char(2)).append(l).append(c).append(Num2Buf(row.sync));
  QNetworkReply* reply = nam->post(req, body);
  // An answer over the bound is refused whole: it is neither held nor read beyond it.
  ReplyBound* bound = ReplyBound::On(reply, Limits::kAnswer);
  connect(reply, &QNetworkReply::finished, this, [this, reply, bound, row, l, c, opened] {
    reply->deleteLater();
    if (opened != opening) return;
    if (bound->Refused()) {
      emit Failed(SyncAnswer::kRefused, 0, SyncAnswer::Large());
      return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300) {
      emit Failed(status, 0, QString());
      return;
    }
    SyncCourse course;
    course.lid = l;
    course.cid = c;
    course.info = QJsonDocument::fromJson(row.info).object();
    course.data = QJsonDocument::fromJson(row.data).array();
    course.user = QJsonDocument::fromJson(row.user).object();
    course.base = BasePath(l, row.key, c);
    // No answer at all (a status would have ended above): the stored description is shown.
    course.offline = reply->error() != QNetworkReply::NoError;
    if (!course.offline) {
      const SyncAnswer answer = SyncAnswer::Parse(bound->Take());
      // Refused: the stored description and its stamp stay, and the course does not open.
      if (!answer.why.isEmpty()) {
        emit Failed(SyncAnswer::kRefused, 0, answer.why);
        return;
      }
      if (answer.fresh) {
        course.info = answer.info;
        course.data = answer.data;
        SyncStore::Describe(l, c, QJsonDocument(course.info).toJson(QJsonDocument::Compact),
                            QJsonDocument(course.data).toJson(QJsonDocument::Compact),
                            answer.stamp);
      }
    }
    course.name = course.info.value("name").toString();
    course.folder = QDir(row.path);
    // A course without an absolute folder has nowhere of its own to keep files.
    if (QDir::isAbsolutePath(row.path)) course.folder.mkpath("data");
    folder = course.folder;
    emit Opened(course);
    SyncStore::Opened(l, c, QDateTime::currentMSecsSinceEpoch());
    if (opened != opening) return;

    const QString cover = course.info.value("img").toString();
    // Runs when the cover is there, which may be long after: only while its opening is the
    // latest.
    Image(cover, [this, cover, opened] {
      if (opened == opening) emit Cover(cover);
    });
    Images(course.data);
  });
}

void Sync::Image(const QString& img, const std::function<void()>& then) {
  // Pending events run first: the window answers while a course's many pictures are queued.
  QCoreApplication::processEvents();
  const QString path = folder.filePath("data/" + img);
  if (!CourseFolder::PlainName(img) || !QDir::isAbsolutePath(folder.path())) {
    if (then) then();
    return;
  }
  if (QFile::exists(path)) {
    if (then) then();
    return;
  }
  QString address = API;
  address.replace("?", "img/" + QString::fromLatin1(QUrl::toPercentEncoding(img)) + "?");
  // The cover goes ahead of the item pictures: it is the one shown now.
  pictures->Add(path, QUrl(address, QUrl::StrictMode), then, bool(then));
}

void Sync::Images(const QJsonArray& items) {
  // Each name once, and no more than the bound, which is far above any real course's count.
  QSet<QString> seen;
  for (const QString& name : CourseFolder::Images(items)) {
    if (seen.size() >= Limits::kPictures) break;
    if (seen.contains(name)) continue;
    seen.insert(name);
    Image(name, nullptr);
  }
}
