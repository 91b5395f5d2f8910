// Suspending, resuming and killing threads by their small IDs.
//
// Suspension is a signal plus an acknowledgement: the target's handler
// reports that it stands still and then waits inside the handler until a
// resume signal comes. Killing is deferred cancellation.
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "runtime/platform/process.h"
#include "runtime/platform/thread_registry.h"

namespace System::Platform {
namespace {

constexpr std::uint32_t kSlots = 4097;  // one per possible ID

enum : int { kRunning = 0, kSuspendRequested = 1, kSuspended = 2, kResumeRequested = 3 };

struct SuspendSlot {
  std::atomic<int> state{kRunning};
  sem_t acknowledged;
};

SuspendSlot* Slots() {
  static SuspendSlot* slots = [] {
    auto* s = new SuspendSlot[kSlots];
    for (std::uint32_t i = 0; i < kSlots; ++i) sem_init(&s[i].acknowledged, 0, 0);
    return s;
  }();
  return slots;
}

int SuspendSignal() { return SIGRTMIN + 4; }
int ResumeSignal() { return SIGRTMIN + 5; }

void OnResume(int) {}

void OnSuspend(int) {
  int savedErrno = errno;
  std::uint32_t id = CurrentThreadId();
  if (id >= kSlots) return;
  SuspendSlot& slot = Slots()[id];
  int expected = kSuspendRequested;
  if (!slot.state.compare_exchange_strong(expected, kSuspended)) {
    // Resumed before it stopped.
    slot.state.store(kRunning);
    sem_post(&slot.acknowledged);
    errno = savedErrno;
    return;
  }
  sem_post(&slot.acknowledged);
  sigset_t waitMask;
  pthread_sigmask(SIG_BLOCK, nullptr, &waitMask);
  sigdelset(&waitMask, ResumeSignal());
  while (slot.state.load() != kResumeRequested) sigsuspend(&waitMask);
  slot.state.store(kRunning);
  errno = savedErrno;
}

void InstallHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    Slots();
    struct sigaction sa {};
    sa.sa_handler = OnResume;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(ResumeSignal(), &sa, nullptr);
    sa.sa_handler = OnSuspend;
    sigaddset(&sa.sa_mask, ResumeSignal());  // only sigsuspend lets it in
    sigaction(SuspendSignal(), &sa, nullptr);
  });
}

}  // namespace

ApiRet DosSuspendThread(std::uint32_t tid) {
  pthread_t handle;
  if (tid >= kSlots || !detail::LiveThreadHandle(tid, &handle)) return ERROR_INVALID_THREADID;
  if (detail::IsStartGateClosed(tid)) return NO_ERROR;  // has not run yet
  InstallHandlers();
  SuspendSlot& slot = Slots()[tid];
  int expected = kRunning;
  if (!slot.state.compare_exchange_strong(expected, kSuspendRequested)) return NO_ERROR;  // already suspended
  if (pthread_kill(handle, SuspendSignal()) != 0) {
    slot.state.store(kRunning);
    return ERROR_INVALID_THREADID;
  }
  while (sem_wait(&slot.acknowledged) != 0 && errno == EINTR) {
  }
  return NO_ERROR;
}

ApiRet DosResumeThread(std::uint32_t tid) {
  pthread_t handle;
  if (tid >= kSlots || !detail::LiveThreadHandle(tid, &handle)) return ERROR_INVALID_THREADID;
  if (detail::OpenStartGate(tid)) return NO_ERROR;
  InstallHandlers();
  SuspendSlot& slot = Slots()[tid];
  int state = slot.state.load();
  if (state == kSuspended || state == kSuspendRequested) {
    slot.state.store(kResumeRequested);
    pthread_kill(handle, ResumeSignal());
  }
  return NO_ERROR;
}

ApiRet DosKillThread(std::uint32_t tid) {
  pthread_t handle;
  if (tid >= kSlots || !detail::LiveThreadHandle(tid, &handle)) return ERROR_INVALID_THREADID;
  if (detail::KillAtStartGate(tid)) return NO_ERROR;
  if (pthread_cancel(handle) != 0) return ERROR_INVALID_THREADID;
  // A suspended thread has to run to reach its end.
  SuspendSlot& slot = Slots()[tid];
  int state = slot.state.load();
  if (state == kSuspended || state == kSuspendRequested) {
    slot.state.store(kResumeRequested);
    pthread_kill(handle, ResumeSignal());
  }
  return NO_ERROR;
}

}  // namespace System::Platform
