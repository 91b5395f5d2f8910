// Readable texts for OS/2 error numbers, from the system message file.
#pragma once
#include <cstdint>

#include "runtime/short_string.h"

namespace SysUtils {

// Message `error` of the system message file with every run of carriage
// returns, line feeds and spaces shown as one space, and no space at the
// end; empty when the file does not hold the number or cannot be read.
System::ShortString<255> SystemErrorMessage(std::uint32_t error);

// The separator rule on its own: `length` bytes of `text` as above.
System::ShortString<255> CollapseMessageText(const char* text, std::uint32_t length);

}  // namespace SysUtils
