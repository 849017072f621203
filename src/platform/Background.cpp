#include "platform/Background.h"

#include <QThread>

#include <ctime>

#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

void Background() {
  QThread::currentThread()->setPriority(QThread::LowestPriority);
#ifdef Q_OS_LINUX
  // On Linux a thread's nice value is its own: the process's other threads keep theirs.
  (void)setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10);
#endif
}

double ThreadCpu() {
  timespec t{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

int Cores() {
#ifdef Q_OS_LINUX
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
  return qMax(1, QThread::idealThreadCount());
}
