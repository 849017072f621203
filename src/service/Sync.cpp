// Course synchronisation: opening a course refreshes its description from the service, then
// builds the course view and fills the course's image cache. Methods of Win.
#include "window/Win.h"

#include "BuildConfig.h"
#include "app/Edition.h"
#include "exams/MExam.h"
#include "library/CourseFolder.h"
#include "library/Limits.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/WSide.h"
#include "playback/Decoder.h"
#include "playback/Downloader.h"
#include "service/PictureQueue.h"
#include "service/ReplyBound.h"
#include "service/SyncAnswer.h"
#include "settings/SSettings.h"
#include "window/MError.h"
#include "window/MImage.h"
#include "window/MLoad.h"
#include "window/MText.h"
#include "window/WMain.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSet>
#include <QSqlQuery>
#include <QtEndian>

QByteArray Win::Num2Buf(long long value) {
  QByteArray buf(8, Qt::Uninitialized);
  qToBigEndian<qint64>(value, buf.data());
  return buf;
}

long long Win::Stamp(const QString& sec) {
  return SyncAnswer::Stamp(sec);
}

QString Win::BasePath(const QByteArray& l, const QByteArray& key, const QByteArray& c) {
  return QStringLiteral("." ORVANE_CONTENT_DOMAIN "/") + l.toHex() + "/" +
         QCryptographicHash::hash(key, QCryptographicHash::Md5).toHex() + "/" + c.toHex() + "/";
}

void Win::Course(const QByteArray& l, const QByteArray& c, bool) {
  if (course) return;
  course = true;
  const int opened = ++opening;
  // The pictures the previous course still waited for are not this one's.
  pictures->Clear();
  setCursor(Qt::WaitCursor);
  side->setEnabled(false);
  main->Loading(0, QString());
  QApplication::processEvents();

  lid = l;
  cid = c;
  QSqlQuery q;
  q.prepare(
      "SELECT * FROM courses AS c JOIN licenses AS l ON c.lid = l.lid "
      "WHERE c.lid = ? AND c.cid = ?");
  q.addBindValue(l);
  q.addBindValue(c);
  q.exec();
  if (DbError(q.lastError())) {
    CourseLoad(-1, 0, QString());
    return;
  }
  // The list offers stored courses only; one deleted meanwhile simply does not open.
  if (!q.next()) {
    CourseLoad(-1, 0, QString());
    return;
  }
  struct Row {
    QByteArray info, data, user, key;
    QString path;
    long long sync;
  };
  Row row{q.value("info").toByteArray(), q.value("data").toByteArray(),
          q.value("user").toByteArray(), q.value("key").toByteArray(),
          q.value("path").toString(),    q.value("sync").toLongLong()};

  QNetworkRequest req{QUrl(API)};
  req.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
  QByteArray body;
  body.append(char(11)).append(char(2)).append(l).append(c).append(Num2Buf(row.sync));
  QNetworkReply* reply = nam.post(req, body);
  // An answer over the bound is refused whole: it is neither held nor read beyond it.
  ReplyBound* bound = ReplyBound::On(reply, Limits::kAnswer);
  connect(reply, &QNetworkReply::finished, this, [this, reply, bound, row, l, c, opened] {
    reply->deleteLater();
    if (bound->Refused()) {
      CourseLoad(SyncAnswer::kRefused, 0, SyncAnswer::Large());
      return;
    }
    int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300) {
      CourseLoad(status, 0, QString());
      return;
    }
    QJsonObject info = QJsonDocument::fromJson(row.info).object();
    QJsonArray data = QJsonDocument::fromJson(row.data).array();
    QJsonObject user = QJsonDocument::fromJson(row.user).object();
    QString base = BasePath(l, row.key, c);

    if (reply->error() == QNetworkReply::NoError) {
      const SyncAnswer answer = SyncAnswer::Parse(bound->Take());
      // Refused: the stored description and its stamp stay, and the course does not open.
      if (!answer.why.isEmpty()) {
        CourseLoad(SyncAnswer::kRefused, 0, answer.why);
        return;
      }
      if (answer.fresh) {
        info = answer.info;
        data = answer.data;
        QSqlQuery up;
        up.prepare("UPDATE courses SET info=?, data=?, sync=? WHERE lid = ? AND cid = ?");
        up.addBindValue(QJsonDocument(info).toJson(QJsonDocument::Compact));
        up.addBindValue(QJsonDocument(data).toJson(QJsonDocument::Compact));
        up.addBindValue(answer.stamp);
        up.addBindValue(l);
        up.addBindValue(c);
        up.exec();
      }
    }
    folder = QDir(row.path);
    // A course without an absolute folder has nowhere of its own to keep files.
    if (QDir::isAbsolutePath(row.path)) folder.mkpath("data");
    this->base = base;
    decoder->folder = folder;
    main->text->folder = QDir(folder.filePath("data"));
    // The previous course's cover is not this one's, nor in its folder.
    main->image->folder = main->text->folder;
    main->exam->folder = main->text->folder;
    main->cover.clear();
    decoder->downloader->Base(base);
    desc = info;
    name = info.value("name").toString();
    side->courses->hide();
    side->settings->hide();
    side->downloads->hide();
    side->course->Course(folder, info, data, user);
    // No answer at all (a status would have ended above): the stored description is shown.
    side->course->Offline(reply->error() != QNetworkReply::NoError);
    unsetCursor();
    side->setEnabled(true);
    side->course->Focus();
    QApplication::processEvents();

    const QString cover = info.value("img").toString();
    // Runs when the cover is there, which may be long after: only for this opening while its
    // course is still open, and its view only while nothing has been started over it.
    Image(cover, [this, cover, opened] {
      if (opened != opening || !course) return;
      main->cover = cover;
      if (content) return;
      if (!main->load->hidden) main->load->Hide();
      main->image->Show(cover);
      Surface();
    });
    Images(data);

    QSqlQuery last;
    last.prepare("UPDATE courses SET last = ? WHERE lid = ? AND cid = ?");
    last.addBindValue(QDateTime::currentMSecsSinceEpoch());
    last.addBindValue(l);
    last.addBindValue(c);
    last.exec();
  });
}

void Win::CourseLoad(int code, int sub, const QString& text) {
  QApplication::processEvents();
  if (code != 0) {
    main->HideAll();
    if (code > 0) main->error->Show(code, sub, text);
    course = false;
  }
  unsetCursor();
  side->setEnabled(true);
  QApplication::processEvents();
}

void Win::Image(const QString& img, const std::function<void()>& then) {
  QApplication::processEvents();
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

void Win::Images(const QJsonArray& items) {
  // Each name once, and no more than the bound, which is far above any real course's count.
  QSet<QString> seen;
  for (const QString& name : CourseFolder::Images(items)) {
    if (seen.size() >= Limits::kPictures) break;
    if (seen.contains(name)) continue;
    seen.insert(name);
    Image(name, nullptr);
  }
}
