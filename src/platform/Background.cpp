#include "platform/Background.h"

#include <QThread>

#ifdef Q_OS_LINUX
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
