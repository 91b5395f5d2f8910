/*
 * Hands out page-sized host memory as either private anonymous mappings or named POSIX
 * shared-memory objects. Every region is recorded by base address in one process-wide MemoryState
 * under a mutex, so DosFreeMem can find its size and kind. Freed small private regions are kept in
 * a bounded cache and returned, zeroed, to later read-write requests of exactly the same rounded
 * size. Only private regions count toward the outstanding total, which an optional test limit
 * caps. A fork handler turns every shared mapping into a private copy in the child.
 */
#include "runtime/platform/memory.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace System::Platform {
namespace {

// Sizes are rounded up to multiples of this; the mask in RoundToPages only works because it is a
// power of two.
constexpr std::size_t kPage = 4096;
// Small regions released by the heap are kept for reuse: a chunk that empties
// and fills again (a very common pattern) then costs no system call.
constexpr std::size_t kCacheMaxRegion = 64 * 1024;
// Caps the sum of cached regions: at most 32 regions of the largest cacheable size (64 KiB) can
// wait at once.
constexpr std::size_t kCacheMaxBytes = 2 * 1024 * 1024;

// What DosFreeMem needs to undo a region: the rounded byte count to unmap, and whether it is
// shared (shared regions skip the cache and the outstanding total).
struct Region {
  std::size_t size;
  bool shared;
};

struct MemoryState {
  std::mutex lock;
  std::unordered_map<void*, Region> regions;
  // Freed private read-write regions as (base, rounded size), in no order; cachedBytes is their
  // sum.
  std::vector<std::pair<void*, std::size_t>> cache;
  std::size_t cachedBytes = 0;
  // Bytes of private regions currently handed out; cached regions are not counted. A limit of 0
  // means no cap.
  std::uint64_t outstanding = 0;
  std::uint64_t limit = 0;
  // Host names this process created, for ReleaseSharedMemoryNames to unlink.
  std::vector<std::string> createdNames;
  pid_t namesOwner = 0;  // a forked child must not remove its parent's names
};

void GivePrivateCopiesToChild();

// Built once on first use by thread-safe static initialisation and never destroyed; the fork
// handler is registered in that same one-time step.
MemoryState& State() {
  static MemoryState* state = [] {
    auto* s = new MemoryState;  // lives as long as the process
    pthread_atfork(nullptr, nullptr, GivePrivateCopiesToChild);
    return s;
  }();
  return *state;
}

// A forked child must not share the named regions with its parent: a
// program on this system never shares memory with another process by
// inheritance, and a child that grows its module table would otherwise
// change the parent's. Each shared region becomes a private copy at the same
// address. Runs in the child right after fork, where only this thread exists.
void GivePrivateCopiesToChild() {
  MemoryState& s = State();
  for (auto& [base, region] : s.regions) {
    if (!region.shared) continue;
    // The copy is filled while the shared mapping is still in place; if it cannot be made, the
    // region simply stays shared in the child.
    void* copy = mmap(nullptr, region.size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (copy == MAP_FAILED) continue;
    std::memcpy(copy, base, region.size);
    // Move the copy over the shared mapping in one step.
    if (mremap(copy, region.size, region.size, MREMAP_MAYMOVE | MREMAP_FIXED, base) == MAP_FAILED) {
      munmap(copy, region.size);
    }
  }
  // The child owns none of its parent's names, so it must never unlink them.
  s.createdNames.clear();
}

// Without PAG_COMMIT the range is only reserved and inaccessible. Write and execute each imply
// read. For example, PAG_COMMIT|PAG_WRITE gives PROT_READ|PROT_WRITE, and PAG_READ alone gives
// PROT_NONE.
int Protection(std::uint32_t flags) {
  if (!(flags & PAG_COMMIT)) return PROT_NONE;
  int prot = 0;
  if (flags & PAG_READ) prot |= PROT_READ;
  if (flags & PAG_WRITE) prot |= PROT_READ | PROT_WRITE;
  if (flags & PAG_EXECUTE) prot |= PROT_READ | PROT_EXEC;
  return prot;
}

std::size_t RoundToPages(std::uint32_t size) {
  // Widening first keeps a size near 4 GiB from wrapping when size_t is wider than 32 bits; 1 and
  // 4096 both give 4096, and 4097 gives 8192.
  return (static_cast<std::size_t>(size) + kPage - 1) & ~(kPage - 1);
}

// "\SHAREMEM\QL12" -> "/tavril.SHAREMEM.QL12"; false for names that do not
// start with "\SHAREMEM\" or contain characters a host name cannot hold.
bool HostSharedName(const char* name, std::string* out) {
  static const char kPrefix[] = "\\SHAREMEM\\";
  if (!name || strncasecmp(name, kPrefix, sizeof kPrefix - 1) != 0) return false;
  std::size_t len = std::strlen(name);
  // Something must follow the prefix, and the length cap bounds the host name.
  if (len <= sizeof kPrefix - 1 || len > 200) return false;
  *out = "/tavril";
  // The loop covers the prefix too, so its backslashes also become dots.
  for (const char* p = name; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\\') {
      *out += '.';
    } else if (c == '/' || c < 0x20 || c >= 0x7F) {
      return false;
    } else {
      *out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);  // names ignore case
    }
  }
  return true;
}

}  // namespace

// Checks the test limit, then either reuses a cached region of the same rounded size or maps a new
// one, and only then records the region and counts it.
ApiRet DosAllocMem(void** base, std::uint32_t size, std::uint32_t flags) {
  if (!base) return ERROR_INVALID_PARAMETER;
  *base = nullptr;
  if (size == 0) return ERROR_INVALID_PARAMETER;
  std::size_t bytes = RoundToPages(size);
  MemoryState& s = State();
  std::unique_lock<std::mutex> guard(s.lock);
  if (s.limit && s.outstanding + bytes > s.limit) return ERROR_NOT_ENOUGH_MEMORY;
  void* p = nullptr;
  int prot = Protection(flags);
  // The cache holds only read-write regions, so only plain read-write requests may take from it. A
  // request for 5000 bytes rounds to 8192 and matches only an 8192-byte entry.
  if (prot == (PROT_READ | PROT_WRITE)) {
    for (std::size_t i = 0; i < s.cache.size(); ++i) {
      if (s.cache[i].second == bytes) {
        p = s.cache[i].first;
        // Swap with the last entry and shrink; order in the cache does not matter.
        s.cache[i] = s.cache.back();
        s.cache.pop_back();
        s.cachedBytes -= bytes;
        break;
      }
    }
  }
  if (p) {
    // The entry is already out of the cache, so no other thread can take it while it is zeroed
    // outside the lock.
    guard.unlock();
    std::memset(p, 0, bytes);
    guard.lock();
  } else {
    guard.unlock();
    // Reserved-only ranges get MAP_NORESERVE so they do not claim swap space up front.
    p = mmap(nullptr, bytes, prot, MAP_PRIVATE | MAP_ANONYMOUS | (prot == PROT_NONE ? MAP_NORESERVE : 0), -1, 0);
    if (p == MAP_FAILED) return ERROR_NOT_ENOUGH_MEMORY;
    guard.lock();
  }
  // Recorded only after the lock is held again.
  s.regions[p] = Region{bytes, false};
  s.outstanding += bytes;
  *base = p;
  return NO_ERROR;
}

ApiRet DosFreeMem(void* base) {
  MemoryState& s = State();
  std::unique_lock<std::mutex> guard(s.lock);
  auto it = s.regions.find(base);
  // Any address that is not a recorded base, including one already freed, is rejected.
  if (it == s.regions.end()) return ERROR_INVALID_ADDRESS;
  Region region = it->second;
  s.regions.erase(it);
  if (!region.shared) {
    s.outstanding -= region.size;
    if (region.size <= kCacheMaxRegion && s.cachedBytes + region.size <= kCacheMaxBytes) {
      // Only read-write regions are cached; make sure of it before reuse.
      s.cache.emplace_back(base, region.size);
      s.cachedBytes += region.size;
      guard.unlock();
      // If the protection cannot be changed, the entry is taken back out and the region is
      // unmapped instead.
      if (mprotect(base, region.size, PROT_READ | PROT_WRITE) != 0) {
        guard.lock();
        s.cache.pop_back();
        s.cachedBytes -= region.size;
        guard.unlock();
        munmap(base, region.size);
      }
      return NO_ERROR;
    }
  }
  // Shared regions and private ones too large for the cache are unmapped. Shared regions never
  // entered the outstanding total.
  guard.unlock();
  munmap(base, region.size);
  return NO_ERROR;
}

ApiRet DosAllocSharedMem(void** base, const char* name, std::uint32_t size, std::uint32_t flags) {
  if (!base) return ERROR_INVALID_PARAMETER;
  *base = nullptr;
  if (size == 0) return ERROR_INVALID_PARAMETER;
  std::string host;
  if (!HostSharedName(name, &host)) return ERROR_INVALID_NAME;
  // O_EXCL makes an existing name fail with EEXIST, which is reported as ERROR_ALREADY_EXISTS.
  int fd = shm_open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno == EEXIST ? ERROR_ALREADY_EXISTS : LastErrorToOs2();
  std::size_t bytes = RoundToPages(size);
  // After the object exists, every failure path unlinks the name so no empty object is left
  // behind.
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    ApiRet rc = LastErrorToOs2();
    close(fd);
    shm_unlink(host.c_str());
    return rc == ERROR_INVALID_PARAMETER ? ERROR_NOT_ENOUGH_MEMORY : rc;
  }
  // Shared regions are always committed, whatever the flags say.
  int prot = Protection(flags | PAG_COMMIT);
  void* p = mmap(nullptr, bytes, prot, MAP_SHARED, fd, 0);
  // The mapping keeps the object alive, so the descriptor can be closed at once.
  close(fd);
  if (p == MAP_FAILED) {
    shm_unlink(host.c_str());
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  MemoryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.regions[p] = Region{bytes, true};
  s.createdNames.push_back(host);
  // The owner is the process that most recently created a name, so a forked child that creates its
  // own names becomes their owner.
  s.namesOwner = getpid();
  *base = p;
  return NO_ERROR;
}

ApiRet DosGetNamedSharedMem(void** base, const char* name, std::uint32_t flags) {
  if (!base) return ERROR_INVALID_PARAMETER;
  *base = nullptr;
  std::string host;
  if (!HostSharedName(name, &host)) return ERROR_INVALID_NAME;
  // The object is opened read-only unless write access is asked for. Its size comes from the
  // object itself, and an empty object counts as absent.
  int prot = Protection(flags | PAG_COMMIT);
  int fd = shm_open(host.c_str(), (prot & PROT_WRITE) ? O_RDWR | O_CLOEXEC : O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return errno == ENOENT ? ERROR_FILE_NOT_FOUND : LastErrorToOs2();
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_size <= 0) {
    close(fd);
    return ERROR_FILE_NOT_FOUND;
  }
  std::size_t bytes = static_cast<std::size_t>(st.st_size);
  void* p = mmap(nullptr, bytes, prot, MAP_SHARED, fd, 0);
  close(fd);
  if (p == MAP_FAILED) return ERROR_NOT_ENOUGH_MEMORY;
  MemoryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.regions[p] = Region{bytes, true};
  *base = p;
  return NO_ERROR;
}

void ReleaseSharedMemoryNames() {
  MemoryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // Only the recorded owner unlinks; any other process just forgets the list.
  if (s.namesOwner == getpid()) {
    for (const std::string& n : s.createdNames) shm_unlink(n.c_str());
  }
  s.createdNames.clear();
}

void DiscardSharedMemoryName(const char* name) {
  std::string host;
  if (HostSharedName(name, &host)) shm_unlink(host.c_str());
}

std::uint64_t AvailableSystemMemory() {
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return 0;
  // sysinfo counts memory in units of mem_unit bytes.
  std::uint64_t avail = static_cast<std::uint64_t>(info.freeram + info.bufferram) * info.mem_unit;
  MemoryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // With a test limit, the host figure is ignored: a limit of 1 MiB with 768 KiB outstanding gives
  // 256 KiB, and 0 once the limit is reached.
  if (s.limit) return s.outstanding >= s.limit ? 0 : s.limit - s.outstanding;
  return avail;
}

void SetMemoryLimitForTesting(std::uint64_t bytes) {
  MemoryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.limit = bytes;
}

std::uint64_t OutstandingRegionBytes() {
  MemoryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.outstanding;
}

}  // namespace System::Platform
