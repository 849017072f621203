#pragma once

#include <QByteArray>
#include <QSqlError>
#include <QString>
#include <QWidget>

class QLabel;
class Seen;
class WShare;

// One course of the course list: its title and description. A left click asks for the course to
// be opened; a right click or a long press opens the course menu. What needs the window goes up
// by signals, which the course list forwards.
class WCourse : public QWidget {
  Q_OBJECT

public:
  // key is the enrolment's access key, info the course summary as stored (JSON text); seen
  // where the watched figures are read and renewed (none: they are shown once, as stored).
  WCourse(Seen* seen, const QByteArray& lid, const QByteArray& cid, const QByteArray& key,
          const QString& path, const QByteArray& info);

  // The course menu at pos, in global coordinates.
  void Menu(const QPoint& pos);
  // The course's support and download pages on the web site.
  QString Support() const;
  QString Downloads() const;
  // Shows the share of the course watched, as stored; again whenever a playback in it stops.
  // Nothing for a course whose stored item list has no media.
  void Figure();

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
  // The course is to be opened; keyed when that was asked from the keyboard.
  void Chosen(bool keyed);
  // The course menu asks for the course's files in the download list.
  void Download();
  // A statement on the course failed; the window tells the user.
  void DbError(const QSqlError& err);
  // The course was deleted: the list is to be made again.
  void Deleted();
  // The course's folder was changed to path and stored: the list's record of the course must
  // follow, or a row made again from it would show and delete the old folder.
  void Moved(const QString& path);

protected:
  bool event(QEvent* e) override;

private:
  void Show();
  void Move();
  void DeleteFiles();
  void DeleteCourse();
};
