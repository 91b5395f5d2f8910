// Device names among the library's file names. Only a bare name is a
// device: "C:\SRC\AUX.C" or "C:\NUL" are ordinary files, since the host
// may hold files of those names.
#pragma once
#include <cstddef>

#include "runtime/platform/os2_errors.h"

namespace System::Platform {

enum class DeviceKind { None, Console, Null, Printer };

// The device a bare name denotes ("CON", "NUL", "PRN", "LPT1".."LPT3", in
// any case, with or without a trailing ':'), or None.
DeviceKind DeviceOfName(const char* name);

}  // namespace System::Platform
