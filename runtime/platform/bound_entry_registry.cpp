/*
 * Emulates module loading over a fixed registry of two built-in module names and a 64-slot table
 * of (module, ordinal) entries, all guarded by one mutex. DosLoadModule hands out the 1-based
 * module number as the handle and counts loads. DosQueryProcAddr and DosFreeModule accept only
 * handles whose count is non-zero. Upper layers fill in entries with ProvideBoundEntry, and the
 * availability switches make a module or entry look absent. The alarm entry is preset in the first
 * slot.
 */
#include "runtime/platform/bound_entry_registry.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "runtime/platform/path_resolution.h"

namespace System::Platform {

namespace {

// The built-in alarm: the terminal bell of the controlling terminal. The
// style does not change the sound; 0 when there is no terminal.
std::uint32_t BuiltInWinAlarm(std::uintptr_t, std::uint32_t) {
  // O_NOCTTY keeps the open from making the terminal the controlling one, and the write is retried
  // when a signal interrupts it.
  const int fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return 0;
  ssize_t n;
  do {
    n = write(fd, "\a", 1);
  } while (n < 0 && errno == EINTR);
  close(fd);
  return n == 1 ? 1 : 0;
}

struct BuiltInModule {
  const char* name;
  std::uint32_t loads;
  bool available;
};

struct EntrySlot {
  std::uint32_t module;  // index + 1 into modules; 0 = free slot
  std::uint32_t ordinal;
  void* address;
  bool available;
};

constexpr std::uint32_t kModuleCount = 2;
constexpr std::size_t kSlotCount = 64;

std::mutex registryLock;
BuiltInModule modules[kModuleCount] = {{kPmWinModule, 0, true}, {kPmShapiModule, 0, true}};
// Only the first slot is preset; the remaining slots are zero-initialized, so their module value
// of 0 marks them free.
EntrySlot slots[kSlotCount] = {
    {1, kOrdWinAlarm, reinterpret_cast<void*>(&BuiltInWinAlarm), true},
};

// 1-based module number for a name, 0 when not built in.
std::uint32_t ModuleNumber(const char* name) {
  if (!name) return 0;
  const std::size_t n = std::strlen(name);
  for (std::uint32_t i = 0; i < kModuleCount; ++i) {
    // For example, "pmwin" matches the first module and yields 1.
    if (SameIgnoringAsciiCase(name, n, modules[i].name, std::strlen(modules[i].name))) return i + 1;
  }
  return 0;
}

EntrySlot* FindSlot(std::uint32_t module, std::uint32_t ordinal) {
  for (EntrySlot& s : slots) {
    if (s.module == module && s.ordinal == ordinal) return &s;
  }
  return nullptr;
}

// An existing slot is reused, so providing the same entry twice replaces the address. A new slot
// starts available with a nil address. The result is nil once all 64 slots are taken.
EntrySlot* FindOrAddSlot(std::uint32_t module, std::uint32_t ordinal) {
  if (EntrySlot* s = FindSlot(module, ordinal)) return s;
  for (EntrySlot& s : slots) {
    if (s.module == 0) {
      s = EntrySlot{module, ordinal, nullptr, true};
      return &s;
    }
  }
  return nullptr;
}

}  // namespace

ApiRet DosLoadModule(char* failName, std::uint32_t failCap, const char* name, ModuleHandle* module) {
  if (!module) return ERROR_INVALID_PARAMETER;
  *module = 0;
  std::lock_guard<std::mutex> guard(registryLock);
  const std::uint32_t n = ModuleNumber(name);
  if (n == 0 || !modules[n - 1].available) {
    if (failName && failCap > 0) {
      std::size_t len = name ? std::strlen(name) : 0;
      // One byte is kept for the terminating zero. For example, with failCap 4 the name "PMWINX"
      // is stored as "PMW".
      if (len > failCap - 1) len = failCap - 1;
      if (len) std::memcpy(failName, name, len);
      failName[len] = '\0';
    }
    return ERROR_FILE_NOT_FOUND;
  }
  // The module switch is checked only at load time, so a handle obtained before the switch was
  // turned off still answers lookups.
  ++modules[n - 1].loads;
  *module = n;
  return NO_ERROR;
}

ApiRet DosQueryProcAddr(ModuleHandle module, std::uint32_t ordinal, const char*, void** address) {
  if (!address) return ERROR_INVALID_PARAMETER;
  *address = nullptr;
  std::lock_guard<std::mutex> guard(registryLock);
  // The handle is range-checked before it indexes modules; handle 0 is never issued, because
  // module numbers start at 1.
  if (module == 0 || module > kModuleCount || modules[module - 1].loads == 0) return ERROR_INVALID_HANDLE;
  const EntrySlot* s = FindSlot(static_cast<std::uint32_t>(module), ordinal);
  // A slot can exist with a nil address when the entry was withdrawn, or when it was only switched
  // and never provided.
  if (!s || !s->address || !s->available) return ERROR_PROC_NOT_FOUND;
  *address = s->address;
  return NO_ERROR;
}

ApiRet DosFreeModule(ModuleHandle module) {
  std::lock_guard<std::mutex> guard(registryLock);
  if (module == 0 || module > kModuleCount || modules[module - 1].loads == 0) return ERROR_INVALID_HANDLE;
  // The count cannot go below zero, because a count of 0 is rejected above.
  --modules[module - 1].loads;
  return NO_ERROR;
}

bool ProvideBoundEntry(const char* module, std::uint32_t ordinal, void* address) {
  std::lock_guard<std::mutex> guard(registryLock);
  const std::uint32_t n = ModuleNumber(module);
  if (n == 0) return false;
  EntrySlot* s = FindOrAddSlot(n, ordinal);
  if (!s) return false;
  s->address = address;
  return true;
}

void SetBoundModuleAvailable(const char* module, bool available) {
  std::lock_guard<std::mutex> guard(registryLock);
  if (const std::uint32_t n = ModuleNumber(module)) modules[n - 1].available = available;
}

void SetBoundEntryAvailable(const char* module, std::uint32_t ordinal, bool available) {
  std::lock_guard<std::mutex> guard(registryLock);
  const std::uint32_t n = ModuleNumber(module);
  if (n == 0) return;
  // Switching an entry that is not yet provided takes a slot, so the switch still holds once the
  // entry is provided; when the table is full the switch is dropped without a report.
  if (EntrySlot* s = FindOrAddSlot(n, ordinal)) s->available = available;
}

void ResetBoundEntrySwitches() {
  std::lock_guard<std::mutex> guard(registryLock);
  // Only the switches are reset; provided addresses and load counts stay as they are.
  for (BuiltInModule& m : modules) m.available = true;
  for (EntrySlot& s : slots) s.available = true;
}

}  // namespace System::Platform
