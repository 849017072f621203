// The anchor of the start-up figure: the least a Qt Widgets program does to show the same
// list, a frameless window of the player's size with one scrolled list of the library's 2,000
// course titles as labels. It prints "anchor PAINTED ANSWERED MAIN GAP RSS": milliseconds from
// its start (Since.h) to the first paint of a label of the list, to the handling of an input
// event posted then and to main() entered, how much earlier the kernel has the process start
// (Since::Gap), and its VmRSS in KiB then; then it ends.
//   library_anchor [courses]
#include "Memory.h"
#include "Names.h"
#include "Since.h"
#include "Watch.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (!Since::Start()) {
    std::fprintf(stderr, "library_anchor: BENCH_T0 (the launcher's start stamp) is not set\n");
    return 1;
  }
  const double entered = Since::Ms();
  QApplication app(argc, argv);
  const int courses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
  Watch watch;
  QWidget* list = nullptr;
  watch.ArmAtStart([&list](const QWidget* w) {
    return list && qobject_cast<const QLabel*>(w) && list->isAncestorOf(w);
  });
  app.installEventFilter(&watch);

  QWidget window(nullptr, Qt::FramelessWindowHint);
  window.resize(900, 600);
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  list = new QWidget;
  auto* rows = new QVBoxLayout(list);
  for (int i = 0; i < courses; ++i) rows->addWidget(new QLabel(Names::Course(i)));
  scroll->setWidget(list);
  layout->addWidget(scroll);
  window.show();

  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!watch.Done()) return;
    std::printf("anchor %.1f %.1f %.1f %.1f %ld %ld %ld\n", watch.painted, watch.answered, entered,
                Since::Gap(), Rss(), Rss("RssAnon:"), Rss("RssFile:"));
    QCoreApplication::quit();
  });
  poll.start(5);
  QTimer::singleShot(60000, [] {
    std::fprintf(stderr, "library_anchor: the list was not painted within a minute\n");
    QCoreApplication::exit(1);
  });
  return app.exec();
}
