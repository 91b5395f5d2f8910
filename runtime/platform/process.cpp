#include "runtime/platform/process.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "runtime/platform/codepage.h"
#include "runtime/platform/memory.h"
#include "runtime/platform/thread_registry.h"

namespace System::Platform {
namespace {

constexpr std::uint32_t kMaxThreads = 4096;

// Small thread IDs: a bitmap of IDs in use, lowest free handed out.
struct ThreadIds {
  std::mutex lock;
  std::uint64_t used[kMaxThreads / 64] = {};

  std::uint32_t Acquire() {
    std::lock_guard<std::mutex> g(lock);
    for (std::uint32_t w = 0; w < kMaxThreads / 64; ++w) {
      if (~used[w]) {
        int bit = __builtin_ctzll(~used[w]);
        used[w] |= 1ull << bit;
        return w * 64 + bit + 1;
      }
    }
    return 0;
  }
  void Reserve(std::uint32_t id) {
    std::lock_guard<std::mutex> g(lock);
    used[(id - 1) / 64] |= 1ull << ((id - 1) % 64);
  }
  void Release(std::uint32_t id) {
    if (id == 0 || id > kMaxThreads) return;
    std::lock_guard<std::mutex> g(lock);
    used[(id - 1) / 64] &= ~(1ull << ((id - 1) % 64));
  }
};

ThreadIds& Ids() {
  static ThreadIds* ids = [] {
    auto* t = new ThreadIds;
    t->Reserve(1);  // the process's first thread is always 1
    return t;
  }();
  return *ids;
}

bool IsMainThread() { return syscall(SYS_gettid) == getpid(); }

void FillStackBounds(ThreadInfoBlock* tib) {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* addr = nullptr;
    std::size_t size = 0;
    std::size_t guard = 0;
    if (pthread_attr_getstack(&attr, &addr, &size) == 0) {
      pthread_attr_getguardsize(&attr, &guard);
      tib->stackBase = static_cast<char*>(addr) + guard;
      tib->stackEnd = static_cast<char*>(addr) + size;
    }
    pthread_attr_destroy(&attr);
  }
}

void MarkEnded(std::uint32_t tid, bool releaseId);
void MarkAlive(std::uint32_t tid, bool alive);

// Owns the block of one thread. At the thread's end it marks a thread the
// layer started as ended and releases the ID the layer gave the thread.
struct ThreadInfoHolder {
  ThreadInfoBlock tib;
  bool ownsId = false;
  bool started = false;
  ~ThreadInfoHolder() {
    MarkAlive(tib.threadId, false);
    // The ID is free before a waiter learns of the end, so the next thread
    // started after the wait gets it again.
    if (started) {
      MarkEnded(tib.threadId, ownsId);
    } else if (ownsId) {
      Ids().Release(tib.threadId);
    }
  }
};

thread_local ThreadInfoHolder tlsInfo;
thread_local bool tlsInitialised = false;
thread_local std::uint32_t tlsPresetId = 0;  // set by the thread start wrapper

std::recursive_mutex& CritSec() {
  static std::recursive_mutex* m = new std::recursive_mutex;
  return *m;
}

std::atomic<std::uint32_t> programAppType{FAPPTYP_WINDOWCOMPAT};

// Process-end callbacks.
constexpr int kMaxCallbacks = 16;
void (*endCallbacks[kMaxCallbacks])() = {};
std::atomic<int> endCallbackCount{0};
std::atomic<bool> endingProcess{false};

// Threads started through DosCreateThread. They run detached; waiting is
// done on the table, and each start bumps the entry's generation so that a
// waiter is not confused by a later thread that gets the same ID.
struct StartRecord {
  ThreadStart start;
  void* argument;
  std::uint32_t tid;
};

struct ThreadEntry {
  bool running = false;  // started by DosCreateThread and not ended
  std::uint64_t generation = 0;
  bool alive = false;    // some thread holds this ID now
  pthread_t handle{};
  bool gateClosed = false;  // created suspended: waits before its start routine
  bool killedAtGate = false;  // ended before it ever ran
};

struct ThreadTable {
  std::mutex lock;
  std::condition_variable ended;
  std::condition_variable gate;
  ThreadEntry entries[kMaxThreads + 1];
  std::uint64_t endCount = 0;
  std::uint32_t lastEnded = 0;
};

ThreadTable& Threads() {
  static ThreadTable* t = new ThreadTable;
  return *t;
}

void* ThreadTrampoline(void* raw) {
  StartRecord rec = *static_cast<StartRecord*>(raw);
  delete static_cast<StartRecord*>(raw);
  tlsPresetId = rec.tid;
  CurrentThreadInfo();
  {
    // A thread created suspended waits here until it is resumed.
    ThreadTable& t = Threads();
    std::unique_lock<std::mutex> g(t.lock);
    t.gate.wait(g, [&] { return !t.entries[rec.tid].gateClosed; });
    if (t.entries[rec.tid].killedAtGate) {
      t.entries[rec.tid].killedAtGate = false;
      return nullptr;
    }
  }
  std::uint32_t result = rec.start(rec.argument);
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(result));
}

void MarkAlive(std::uint32_t tid, bool alive) {
  if (tid == 0 || tid > kMaxThreads) return;
  ThreadTable& t = Threads();
  std::lock_guard<std::mutex> g(t.lock);
  t.entries[tid].alive = alive;
  if (alive) t.entries[tid].handle = pthread_self();
}

void MarkEnded(std::uint32_t tid, bool releaseId) {
  ThreadTable& t = Threads();
  std::lock_guard<std::mutex> g(t.lock);
  if (tid == 0 || tid > kMaxThreads) return;
  if (releaseId) Ids().Release(tid);
  t.entries[tid].running = false;
  ++t.endCount;
  t.lastEnded = tid;
  t.ended.notify_all();
}

}  // namespace

ThreadInfoBlock* CurrentThreadInfo() {
  if (!tlsInitialised) {
    tlsInitialised = true;
    ThreadInfoHolder& h = tlsInfo;
    if (tlsPresetId) {
      h.tib.threadId = tlsPresetId;
      h.started = true;
      h.ownsId = true;
    } else if (IsMainThread()) {
      h.tib.threadId = 1;
    } else {
      h.tib.threadId = Ids().Acquire();
      h.ownsId = true;
    }
    FillStackBounds(&h.tib);
    MarkAlive(h.tib.threadId, true);
  }
  return &tlsInfo.tib;
}

std::uint32_t CurrentThreadId() { return CurrentThreadInfo()->threadId; }

std::uint32_t CurrentProcessId() { return static_cast<std::uint32_t>(getpid()); }

void DosEnterCritSec() { CritSec().lock(); }
void DosExitCritSec() { CritSec().unlock(); }

bool AddProcessEndCallback(void (*callback)()) {
  int n = endCallbackCount.load();
  while (n < kMaxCallbacks) {
    if (endCallbackCount.compare_exchange_weak(n, n + 1)) {
      endCallbacks[n] = callback;
      return true;
    }
  }
  return false;
}

void DosExit(std::uint32_t action, std::uint32_t result) {
  if (action == EXIT_THREAD && !IsMainThread()) {
    pthread_exit(reinterpret_cast<void*>(static_cast<std::uintptr_t>(result)));
  }
  RunProcessEndCallbacks();
  _exit(static_cast<int>(result & 0xFF));
}

void RunProcessEndCallbacks() {
  // Only the first thread that ends the process runs the callbacks.
  if (!endingProcess.exchange(true)) {
    for (int i = endCallbackCount.load() - 1; i >= 0; --i) {
      if (endCallbacks[i]) endCallbacks[i]();
    }
    ReleaseSharedMemoryNames();
  }
}

ApiRet DosCreateThread(std::uint32_t* tid, ThreadStart start, void* argument, std::uint32_t flags,
                       std::uint32_t stackSize) {
  if (!tid || !start) return ERROR_INVALID_PARAMETER;
  if (flags & ~(CREATE_SUSPENDED | STACK_COMMITTED)) return ERROR_INVALID_PARAMETER;
  std::uint32_t id = Ids().Acquire();
  if (id == 0) return ERROR_NOT_ENOUGH_MEMORY;
  auto* rec = new (std::nothrow) StartRecord{start, argument, id};
  if (!rec) {
    Ids().Release(id);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (stackSize) {
    // C++ code with unwinding needs more stack than the sizes 32-bit
    // programs asked for: small requests are raised to a floor.
    constexpr std::size_t kStackFloor = 256 * 1024;
    std::size_t size = stackSize < kStackFloor ? kStackFloor : (static_cast<std::size_t>(stackSize) + 4095) & ~4095ul;
    if (pthread_attr_setstacksize(&attr, size) != 0) {
      pthread_attr_destroy(&attr);
      delete rec;
      Ids().Release(id);
      return ERROR_INVALID_PARAMETER;
    }
  }
  ThreadTable& t = Threads();
  // The creator sees the ID before the new thread runs, and the thread is
  // known (for suspend, resume and kill) before this call returns.
  std::uint32_t previousId = *tid;
  *tid = id;
  std::unique_lock<std::mutex> g(t.lock);
  t.entries[id].running = true;
  ++t.entries[id].generation;
  t.entries[id].gateClosed = (flags & CREATE_SUSPENDED) != 0;
  pthread_t handle;
  int rc = pthread_create(&handle, &attr, ThreadTrampoline, rec);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    t.entries[id].running = false;
    t.entries[id].gateClosed = false;
    g.unlock();
    *tid = previousId;
    delete rec;
    Ids().Release(id);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  t.entries[id].handle = handle;
  t.entries[id].alive = true;
  return NO_ERROR;
}

namespace detail {

bool LiveThreadHandle(std::uint32_t id, pthread_t* handle) {
  if (id == 0 || id > kMaxThreads) return false;
  ThreadTable& t = Threads();
  std::lock_guard<std::mutex> g(t.lock);
  if (!t.entries[id].alive) return false;
  *handle = t.entries[id].handle;
  return true;
}

bool OpenStartGate(std::uint32_t id) {
  if (id == 0 || id > kMaxThreads) return false;
  ThreadTable& t = Threads();
  std::lock_guard<std::mutex> g(t.lock);
  if (!t.entries[id].alive || !t.entries[id].gateClosed) return false;
  t.entries[id].gateClosed = false;
  t.gate.notify_all();
  return true;
}

bool KillAtStartGate(std::uint32_t id) {
  if (id == 0 || id > kMaxThreads) return false;
  ThreadTable& t = Threads();
  std::lock_guard<std::mutex> g(t.lock);
  if (!t.entries[id].alive || !t.entries[id].gateClosed) return false;
  t.entries[id].gateClosed = false;
  t.entries[id].killedAtGate = true;
  t.gate.notify_all();
  return true;
}

bool IsStartGateClosed(std::uint32_t id) {
  if (id == 0 || id > kMaxThreads) return false;
  ThreadTable& t = Threads();
  std::lock_guard<std::mutex> g(t.lock);
  return t.entries[id].alive && t.entries[id].gateClosed;
}

}  // namespace detail

ApiRet DosWaitThread(std::uint32_t* tid, std::uint32_t option) {
  if (!tid) return ERROR_INVALID_PARAMETER;
  ThreadTable& t = Threads();
  std::unique_lock<std::mutex> g(t.lock);
  std::uint32_t id = *tid;
  if (id != 0) {
    if (id > kMaxThreads || !t.entries[id].running) return ERROR_INVALID_THREADID;
    if (option == DCWW_NOWAIT) return ERROR_BUSY;
    std::uint64_t gen = t.entries[id].generation;
    t.ended.wait(g, [&] { return !t.entries[id].running || t.entries[id].generation != gen; });
    return NO_ERROR;
  }
  bool any = false;
  for (std::uint32_t i = 1; i <= kMaxThreads && !any; ++i) any = t.entries[i].running;
  if (!any) return ERROR_INVALID_THREADID;
  if (option == DCWW_NOWAIT) return ERROR_BUSY;
  std::uint64_t seen = t.endCount;
  t.ended.wait(g, [&] { return t.endCount != seen; });
  *tid = t.lastEnded;
  return NO_ERROR;
}

ApiRet DosQueryAppType(const char* programName, std::uint32_t* type) {
  if (!programName || !type) return ERROR_INVALID_PARAMETER;
  *type = programAppType.load();
  return NO_ERROR;
}

void SetProgramApplicationType(std::uint32_t type) { programAppType.store(type); }

std::uint32_t QueryProgramPath(char* out, std::uint32_t cap) {
  if (!out || cap == 0) return 0;
  char host[4096];
  ssize_t n = readlink("/proc/self/exe", host, sizeof host - 1);
  if (n <= 0) {
    out[0] = '\0';
    return 0;
  }
  std::size_t len = Utf8ToCp437(host, static_cast<std::size_t>(n), out, cap);
  if (len >= cap) len = cap - 1;
  // The library names files the DOS way.
  for (std::size_t i = 0; i < len; ++i) {
    if (out[i] == '/') out[i] = '\\';
  }
  if (len + 2 < cap && out[0] == '\\') {
    std::memmove(out + 2, out, len + 1);
    out[0] = 'C';
    out[1] = ':';
    len += 2;
  }
  return static_cast<std::uint32_t>(len);
}

}  // namespace System::Platform
