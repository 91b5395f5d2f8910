/*
 * Installs SIG_DFL before unblocking sig, so an instance that is already pending is delivered to
 * the default action rather than to the old handler.
 */
#include "runtime/platform/signal_defaults.h"

#include <pthread.h>
#include <signal.h>

namespace System::Platform {

void RestoreDefaultSignalAction(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace System::Platform
