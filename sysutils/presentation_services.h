// The window-system entry points the standard utilities bind at start-up
// instead of importing them, so that the library also works in processes
// without the window system. Each is nil until bound; every caller checks
// for nil and falls back (empty texts, nothing shown, default settings).
#pragma once
#include <cstdint>

#include "runtime/platform/bound_entry_registry.h"

namespace SysUtils {

extern System::Platform::WinLoadStringFunc BoundWinLoadString;
extern System::Platform::WinCreateMsgQueueFunc BoundWinCreateMsgQueue;
extern System::Platform::WinInitializeFunc BoundWinInitialize;
extern System::Platform::WinMessageBoxFunc BoundWinMessageBox;
extern System::Platform::WinAlarmFunc BoundWinAlarm;
extern System::Platform::PrfQueryProfileStringFunc BoundPrfQueryProfileString;
extern System::Platform::PrfQueryProfileIntFunc BoundPrfQueryProfileInt;

// Handles of the two modules, 0 when not loaded.
extern System::Platform::ModuleHandle PmWinModuleHandle;
extern System::Platform::ModuleHandle PmShapiModuleHandle;

// Loads "PMWIN" and binds its five entries, then "PMSHAPI" and its two. A
// module that does not load leaves its entries nil and its handle 0; an
// entry that is not there stays nil. Binding again first gives back what
// an earlier binding loaded.
void BindPresentationServices();

// Gives back the loaded modules (the entry addresses stay as they are).
void ReleasePresentationServices();

// WinAlarm(desktop 1, error style 2) when bound, returning its answer;
// else 0.
std::uint32_t Beep();

}  // namespace SysUtils
