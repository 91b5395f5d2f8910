// The per-process module table, module registration, thread variables and
// the line tables that map code addresses to source lines.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/short_string.h"

namespace System {

// One per module (program or library), at the start of its data. The
// thread-variable template is the module's initial image of its thread
// variables; start == end means it has none.
struct ModuleDescriptor {
  void* templateStart;
  void* templateEnd;
  const void* codeBase;          // address source-line offsets count from
  std::int32_t lineTableOffset;  // from the address of this field; -1 = none
};

// A registered module (32 bytes).
struct ModuleRecord {
  void* templateStart;  // nil once the module is unloaded
  std::uint32_t templateSize;
  std::uint32_t reserved;
  const void* codeBase;
  const unsigned char* lineTable;  // nil = none
};

// The named block "\SHAREMEM\QL<pid>": this header, then the records and a
// terminator (a record whose first word is all ones).
struct ModuleTableHeader {
  unsigned char* area;         // thread-variable area, nil until needed
  std::uint32_t perThreadSize;  // sum of all template sizes
  std::uint32_t slotCount;      // highest thread ID the area covers
};

inline constexpr std::uint32_t kModuleTableBytes = 8192;
inline constexpr std::uint32_t kModuleTableCapacity =
    (kModuleTableBytes - sizeof(ModuleTableHeader)) / sizeof(ModuleRecord) - 1;

// The process's table, or nil before the first module registered.
ModuleTableHeader* ProcessModuleTable();
ModuleRecord* ModuleRecords();

// Opens the named block, creating and initialising it when absent.
bool OpenModuleTable();

// Registers a module: adds its record (when it has thread variables) and
// makes sure the calling thread's slot covers all templates. False when the
// table is full.
bool RegisterModule(const ModuleDescriptor* descriptor);

// Library entry: flag 0 = load (register), else unload (run the remaining
// exit procedures and free the module's record). Returns 1 (success).
std::uint32_t LibraryEntry(const ModuleDescriptor* descriptor, std::uint32_t flag);

// Makes the thread-variable area hold `totalSize` bytes per thread and a
// slot for the calling thread. Ends the calling thread with -1 when the
// area cannot be allocated.
void EnsureThreadSlots(std::uint32_t totalSize);

// The calling thread's copy of the thread variable at template address a;
// a itself when no registered template contains it.
void* ThreadVariableAddress(const void* templateAddress);

template <class T>
T* ThreadVariable(T* templateAddress) {
  return static_cast<T*>(ThreadVariableAddress(templateAddress));
}

// Source position of a code address: writes the line and the file name and
// returns the code address at which the found line starts, or nil.
const void* FindSourceLine(std::uint32_t* line, ShortString<255>* fileName, const void* address);

// The one-byte mask the file names of line tables are stored with.
inline constexpr unsigned char kLineTableNameMask = 0x5A;

// The module descriptor of the runtime library itself.
const ModuleDescriptor* RuntimeModuleDescriptor();

}  // namespace System
