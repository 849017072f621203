#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

class QLabel;
class WShare;
class Win;

// One course of the course list: its title and description. A left click opens the course; a
// right click or a long press opens the course menu.
class WCourse : public QWidget {
  Q_OBJECT

public:
  // key is the enrolment's access key, info the course summary as stored (JSON text).
  WCourse(Win* win, const QByteArray& lid, const QByteArray& cid, const QByteArray& key,
          const QString& path, const QByteArray& info);

  // The course menu at pos, in global coordinates.
  void Menu(const QPoint& pos);
  // The course's support and download pages on the web site.
  QString Support() const;
  QString Downloads() const;
  // Shows the share of the course watched, as stored; again whenever a playback in it stops.
  // Nothing for a course whose stored item list has no media.
  void Figure();

  Win* win;
  QLabel* label;
  // Lower case, for searching and for the texts that name the course.
  QString name;
  QString desc;
  QString path;
  QByteArray lid;
  QByteArray cid;
  QByteArray digest;
  WShare* share;
  QLabel* watched;

signals:
  // The course's folder was changed to path and stored: the list's record of the course must
  // follow, or a row made again from it would show and delete the old folder.
  void Moved(const QString& path);

protected:
  bool event(QEvent* e) override;

private:
  void AddDownloads();
  void Show();
  void Move();
  void DeleteFiles();
  // The images the stored description names: the summary's cover and the items' images.
  QStringList Images() const;
  void DeleteCourse();
};
