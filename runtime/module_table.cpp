#include "runtime/module_table.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "runtime/exit_procedures.h"
#include "runtime/exports.h"
#include "runtime/platform/memory.h"
#include "runtime/platform/modules.h"
#include "runtime/platform/process.h"
#include "runtime/runtime_thread_variables.h"

namespace System {

RuntimeThreadVariables RuntimeThreadTemplate{};
// Bumped whenever the per-thread area or the module records change, so a
// thread's cached address of its runtime variables is known to be stale.
// Generation 0 is never current, so a thread's first call looks up.
std::atomic<std::uint32_t> RuntimeThreadVarsGeneration{1};
constinit thread_local RuntimeThreadVarsCache RuntimeThreadVarsCached [[gnu::tls_model("initial-exec")]] = {0, nullptr};

namespace {

ModuleTableHeader* moduleTable = nullptr;  // the internal pointer to the block

constexpr std::uintptr_t kTerminator = ~static_cast<std::uintptr_t>(0);

bool IsTerminator(const ModuleRecord& r) {
  return reinterpret_cast<std::uintptr_t>(r.templateStart) == kTerminator;
}

ModuleDescriptor runtimeDescriptor{};

// The runtime library's own entry: it registers its module and nothing else.
[[gnu::constructor(101)]] void RuntimeLibraryLoad() {
  runtimeDescriptor.templateStart = &RuntimeThreadTemplate;
  runtimeDescriptor.templateEnd = &RuntimeThreadTemplate + 1;
  runtimeDescriptor.codeBase = Platform::ModuleCodeBase(reinterpret_cast<const void*>(&RuntimeLibraryLoad));
  runtimeDescriptor.lineTableOffset = -1;
  // The runtime is the first module of every process, so a block with this
  // process's name was left by an earlier program that had the same ID.
  char name[40];
  std::snprintf(name, sizeof name, "\\SHAREMEM\\QL%u", Platform::CurrentProcessId());
  Platform::DiscardSharedMemoryName(name);
  LibraryEntry(&runtimeDescriptor, 0);
}

[[gnu::destructor(101)]] void RuntimeLibraryUnload() {
  LibraryEntry(&runtimeDescriptor, 1);
  Platform::ReleaseSharedMemoryNames();
}

}  // namespace

const ModuleDescriptor* RuntimeModuleDescriptor() { return &runtimeDescriptor; }

ModuleTableHeader* ProcessModuleTable() { return moduleTable; }

ModuleRecord* ModuleRecords() {
  return moduleTable ? reinterpret_cast<ModuleRecord*>(moduleTable + 1) : nullptr;
}

bool OpenModuleTable() {
  if (moduleTable) return true;
  char name[40];
  std::snprintf(name, sizeof name, "\\SHAREMEM\\QL%u", Platform::CurrentProcessId());
  void* block = nullptr;
  if (Platform::DosGetNamedSharedMem(&block, name, Platform::PAG_READ | Platform::PAG_WRITE) != 0) {
    if (Platform::DosAllocSharedMem(&block, name, kModuleTableBytes,
                                    Platform::PAG_READ | Platform::PAG_WRITE | Platform::PAG_COMMIT) != 0) {
      return false;
    }
    std::memset(block, 0xFF, kModuleTableBytes);
    std::memset(block, 0, sizeof(ModuleTableHeader));
  }
  moduleTable = static_cast<ModuleTableHeader*>(block);
  RuntimeThreadVarsGeneration.fetch_add(1, std::memory_order_release);
  return true;
}

bool RegisterModule(const ModuleDescriptor* d) {
  if (!moduleTable || !d) return false;
  ModuleRecord* records = ModuleRecords();
  bool ok = true;
  if (d->templateStart != d->templateEnd) {
    std::uint32_t i = 0;
    while (i < kModuleTableCapacity && !IsTerminator(records[i])) ++i;
    if (i >= kModuleTableCapacity) {
      ok = false;  // full: the module's thread variables stay its template
    } else {
      ModuleRecord& r = records[i];
      r.templateStart = d->templateStart;
      r.templateSize = static_cast<std::uint32_t>(static_cast<const char*>(d->templateEnd) -
                                                  static_cast<const char*>(d->templateStart));
      r.reserved = 0;
      r.codeBase = d->codeBase;
      r.lineTable = d->lineTableOffset == -1
                        ? nullptr
                        : reinterpret_cast<const unsigned char*>(&d->lineTableOffset) + d->lineTableOffset;
      RuntimeThreadVarsGeneration.fetch_add(1, std::memory_order_release);
    }
  }
  std::uint32_t total = 0;
  for (std::uint32_t i = 0; i < kModuleTableCapacity && !IsTerminator(records[i]); ++i) {
    total += records[i].templateSize;
  }
  EnsureThreadSlots(total);
  return ok;
}

std::uint32_t LibraryEntry(const ModuleDescriptor* d, std::uint32_t flag) {
  if (flag == 0) {
    if (OpenModuleTable()) RegisterModule(d);
    return 1;
  }
  RunExitProcedures();
  if (moduleTable && d && d->templateStart != d->templateEnd) {
    ModuleRecord* records = ModuleRecords();
    for (std::uint32_t i = 0; i < kModuleTableCapacity && !IsTerminator(records[i]); ++i) {
      if (records[i].templateStart == d->templateStart) {
        records[i].templateStart = nullptr;
        RuntimeThreadVarsGeneration.fetch_add(1, std::memory_order_release);
        break;
      }
    }
  }
  return 1;
}

void EnsureThreadSlots(std::uint32_t total) {
  if (total == 0 || !moduleTable) return;
  ModuleTableHeader* t = moduleTable;
  std::uint32_t tid = Platform::CurrentThreadId();
  if (tid <= t->slotCount && t->perThreadSize == total) return;
  Platform::DosEnterCritSec();
  // Another thread may have done the work while this one waited.
  if (tid <= t->slotCount && t->perThreadSize == total) {
    Platform::DosExitCritSec();
    return;
  }
  std::uint32_t n = tid > t->slotCount ? tid : t->slotCount;
  std::uint64_t bytes = static_cast<std::uint64_t>(n) * total;
  void* fresh = nullptr;
  if (bytes > 0xFFFFFFFFull ||
      Platform::DosAllocMem(&fresh, static_cast<std::uint32_t>(bytes), Platform::PAG_READ | Platform::PAG_WRITE |
                                                                          Platform::PAG_COMMIT) != 0) {
    Platform::DosExitCritSec();
    Platform::DosExit(Platform::EXIT_THREAD, static_cast<std::uint32_t>(-1));
  }
  unsigned char* area = static_cast<unsigned char*>(fresh);
  std::memset(area, 0, static_cast<std::size_t>(bytes));
  std::uint32_t oldSize = t->perThreadSize;
  if (t->area) {
    std::uint32_t keep = oldSize < total ? oldSize : total;
    for (std::uint32_t i = 1; i <= t->slotCount; ++i) {
      if (i == tid && oldSize == total) continue;
      std::memcpy(area + static_cast<std::size_t>(i - 1) * total,
                  t->area + static_cast<std::size_t>(i - 1) * oldSize, keep);
    }
    // The old area is not released: a thread running outside the critical
    // section may still hold the address of its old copy, and writing
    // through it must not touch memory that was handed out again.
  }
  t->slotCount = n;
  t->area = area;
  t->perThreadSize = total;
  RuntimeThreadVarsGeneration.fetch_add(1, std::memory_order_release);
  if (oldSize == 0 || oldSize == total) {
    ThreadVariable(&RuntimeThreadTemplate)->fileOpenMode = 0x42;
  }
  Platform::DosExitCritSec();
}

void* ThreadVariableAddress(const void* a) {
  ModuleTableHeader* t = moduleTable;
  if (!t || !t->area) return const_cast<void*>(a);
  const ModuleRecord* records = ModuleRecords();
  const char* addr = static_cast<const char*>(a);
  std::uint32_t before = 0;
  for (std::uint32_t i = 0; i < kModuleTableCapacity && !IsTerminator(records[i]); ++i) {
    const char* start = static_cast<const char*>(records[i].templateStart);
    if (start && addr >= start && addr < start + records[i].templateSize) {
      std::uint32_t tid = Platform::CurrentThreadId();
      // A thread the area does not cover yet gets its slot now instead of
      // reading past the end of the area.
      if (tid > t->slotCount) EnsureThreadSlots(t->perThreadSize);
      return t->area + static_cast<std::size_t>(tid - 1) * t->perThreadSize + before + (addr - start);
    }
    before += records[i].templateSize;
  }
  return const_cast<void*>(a);
}

RuntimeThreadVariables& RefreshRuntimeThreadVars() {
  std::uint32_t generation = RuntimeThreadVarsGeneration.load(std::memory_order_acquire);
  RuntimeThreadVariables* address = ThreadVariable(&RuntimeThreadTemplate);
  RuntimeThreadVarsCached.address = address;
  RuntimeThreadVarsCached.generation = generation;
  return *address;
}

void ClearRuntimeThreadVars() {
  RuntimeThreadVariables& v = RuntimeThreadVars();
  v.pendingIoError = 0;
  v.activeExceptionList = nullptr;
}

TAVRIL_EXPORT(2301, "LibraryEntry", Routine, &LibraryEntry);
TAVRIL_EXPORT(2223, "ThreadVariableAddress", Routine, &ThreadVariableAddress);
TAVRIL_EXPORT(2241, "FindSourceLine", Routine, &FindSourceLine);
TAVRIL_EXPORT(2145, "PendingIoError", Variable, &RuntimeThreadTemplate.pendingIoError);
TAVRIL_EXPORT(2327, "PendingIoError", Variable, &RuntimeThreadTemplate.pendingIoError);
TAVRIL_EXPORT(2368, "FileOpenMode", Variable, &RuntimeThreadTemplate.fileOpenMode);
TAVRIL_EXPORT(2357, "TextReadMode", Variable, &RuntimeThreadTemplate.textReadMode);
TAVRIL_EXPORT(2149, "TextWriteMode", Variable, &RuntimeThreadTemplate.textWriteMode);
TAVRIL_EXPORT(2297, "ActiveExceptionList", Variable, &RuntimeThreadTemplate.activeExceptionList);

}  // namespace System
