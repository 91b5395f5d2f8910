// Names of files as the library writes them ("C:\DIR\FILE.EXT", CP437)
// and their host form (UTF-8 paths).
#pragma once
#include <cstddef>

#include "runtime/platform/os2_errors.h"

namespace System::Platform {

enum class DeviceKind { None, Console, Null, Printer };

// The device a bare name denotes ("CON", "NUL", "PRN", "LPT1".."LPT3", in
// any case, with or without a trailing ':'), or None.
DeviceKind DeviceOfName(const char* name);

// Host path of a library name: drive C: is the host root, both '\' and '/'
// separate components, CP437 becomes UTF-8. Relative names stay relative to
// the process's working directory. ERROR_INVALID_DRIVE for a drive letter
// that is not mapped, ERROR_FILENAME_EXCED_RANGE when `out` is too small,
// ERROR_INVALID_NAME for an empty name or one with control characters.
ApiRet HostPathOf(const char* name, char* out, std::size_t cap);

}  // namespace System::Platform
