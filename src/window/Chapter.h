#pragma once

#include <QList>
#include <QString>

// A chapter of a media: its title and the second at which it begins. The media owns its list;
// the seek bar and the foot bar only point at it while that media plays.
struct Chapter {
  QString title;
  int start = 0;
};
using Chapters = QList<Chapter>;
