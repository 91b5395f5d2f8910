// Entry points that units bind at run time by module name and ordinal (the
// window-system services: string loading, message boxes, the alarm,
// profile reading), so that the library also works in processes without
// the window system.
//
// No library is ever loaded by name. The modules are built-in tables of
// entry points: the layer provides the ones it implements itself (WinAlarm),
// and the upper layers that implement a service provide theirs with
// ProvideBoundEntry before anything binds it. A switch marks a module or a
// single entry as absent, so that callers' fallback paths can be exercised.
#pragma once
#include <cstdint>

#include "runtime/platform/os2_errors.h"

namespace System::Platform {

using ModuleHandle = std::uintptr_t;

enum : ApiRet {
  ERROR_PROC_NOT_FOUND = 127,
  ERROR_INVALID_ORDINAL = 182,
  ERROR_INVALID_MODULETYPE = 190,
};

// Signatures of the entry points the standard utilities bind.
// PMWIN 781: copies at most capacity - 1 characters of string `id` and a
// zero; returns the number of characters copied (0 when there is none).
using WinLoadStringFunc = std::int32_t (*)(std::uintptr_t anchor, ModuleHandle module, std::uint32_t id,
                                           std::int32_t capacity, char* buffer);
// PMWIN 763: an anchor block for the calling thread, 0 on failure.
using WinInitializeFunc = std::uintptr_t (*)(std::uint32_t options);
// PMWIN 716: a message queue for the anchor, 0 on failure.
using WinCreateMsgQueueFunc = std::uintptr_t (*)(std::uintptr_t anchor, std::int32_t queueSize);
// PMWIN 789: shows a message box and returns the button chosen.
using WinMessageBoxFunc = std::uint32_t (*)(std::uintptr_t parent, std::uintptr_t owner, const char* text,
                                            const char* title, std::uint32_t windowId, std::uint32_t style);
// PMWIN 701: sounds an alarm of the given style; non-zero when sounded.
using WinAlarmFunc = std::uint32_t (*)(std::uintptr_t desktop, std::uint32_t style);
// PMSHAPI 115: the profile text of (application, key), else the default;
// returns the number of bytes stored including the zero.
using PrfQueryProfileStringFunc = std::uint32_t (*)(std::uintptr_t profile, const char* application,
                                                    const char* key, const char* defaultText, char* buffer,
                                                    std::uint32_t size);
// PMSHAPI 114: the profile integer of (application, key), else the default.
using PrfQueryProfileIntFunc = std::int32_t (*)(std::uintptr_t profile, const char* application, const char* key,
                                                std::int32_t defaultValue);

// Module names and ordinals of those entry points.
inline constexpr const char* kPmWinModule = "PMWIN";
inline constexpr const char* kPmShapiModule = "PMSHAPI";
enum : std::uint32_t {
  kOrdWinAlarm = 701,
  kOrdWinCreateMsgQueue = 716,
  kOrdWinInitialize = 763,
  kOrdWinLoadString = 781,
  kOrdWinMessageBox = 789,
  kOrdPrfQueryProfileInt = 114,
  kOrdPrfQueryProfileString = 115,
};

// Gives a handle to the built-in module `name` (letter case ignored).
// ERROR_FILE_NOT_FOUND for a name that is not built in or is switched off;
// `failName` (when not nil) then receives the name, cut to failCap - 1.
ApiRet DosLoadModule(char* failName, std::uint32_t failCap, const char* name, ModuleHandle* module);

// The entry point `ordinal` of a loaded module (the name is not used for
// lookups by ordinal and may be nil). ERROR_INVALID_HANDLE for a handle
// that is not loaded, ERROR_PROC_NOT_FOUND for an entry nobody provides or
// that is switched off.
ApiRet DosQueryProcAddr(ModuleHandle module, std::uint32_t ordinal, const char* name, void** address);

// Gives back one load of the module.
ApiRet DosFreeModule(ModuleHandle module);

// Makes `address` the implementation of (module, ordinal); nil withdraws
// it. False for a module that is not built in or a full table.
bool ProvideBoundEntry(const char* module, std::uint32_t ordinal, void* address);

// Switches: a module or a single entry that is off behaves as absent for
// loads and lookups made afterwards. Everything starts on.
void SetBoundModuleAvailable(const char* module, bool available);
void SetBoundEntryAvailable(const char* module, std::uint32_t ordinal, bool available);
// Turns every switch back on.
void ResetBoundEntrySwitches();

}  // namespace System::Platform
