// The format engine: text from a format with directives and a typed
// argument list.
//
// A directive is "%" [index ":"] ["-"] [width] ["." precision] type, where
// index, width and precision are decimal numbers or "*" (the next argument,
// an integer). Types (any case): d u x (integers), p (pointer), s (short
// string, zero-terminated string or character), e f g n m (extended or
// currency values). "%%" writes "%". A directive that does not match its
// argument raises EConvertError "Format '%s' invalid or incompatible with
// argument"; one without an argument raises "No argument for format '%s'".
//
// An argument list is the address of its first entry and the index of its
// last entry (count - 1; -1 for an empty list).
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "runtime/short_string.h"
#include "sysutils/format_arguments.h"

namespace SysUtils {

// Formats into buffer, writing at most capacity characters and no
// terminator; returns the count written. One pass, no heap. A directive
// cut short by the end of the format is dropped.
std::int32_t FormatToBuffer(char* buffer, std::int32_t capacity, const char* format,
                            std::int32_t formatLength, const FormatArgument* arguments,
                            std::int32_t lastIndex);

// destination := the formatted text cut at maximum (0..255) characters.
// The destination may be the format itself; it is left unchanged when the
// format raises.
void FormatInto(System::ShortStringPtr destination, std::int32_t maximum,
                System::ConstShortStringPtr format, const FormatArgument* arguments,
                std::int32_t lastIndex);

// The formatted text, at most 255 characters.
System::ShortString<255> Format(System::ConstShortStringPtr format, const FormatArgument* arguments,
                                std::int32_t lastIndex);

// Zero-terminated forms: the buffer must hold the whole text and its zero
// (FormatZeroTerminated) or maximum characters and the zero (...Limited).
// Both return buffer.
char* FormatZeroTerminated(char* buffer, const char* format, const FormatArgument* arguments,
                           std::int32_t lastIndex);
char* FormatZeroTerminatedLimited(char* buffer, std::int32_t maximum, const char* format,
                                  const FormatArgument* arguments, std::int32_t lastIndex);

// Conveniences for C++ callers:
//   Format("%d items in %s", {IntegerArgument(n), ZeroTerminatedArgument(where)})
System::ShortString<255> Format(std::string_view format, const FormatArgument* arguments,
                                std::int32_t lastIndex);
inline System::ShortString<255> Format(std::string_view format,
                                       std::initializer_list<FormatArgument> arguments = {}) {
  return Format(format, arguments.begin(), static_cast<std::int32_t>(arguments.size()) - 1);
}

}  // namespace SysUtils
