// One entry of the open argument list that the format engine and the
// formatted exception constructors take. A list is passed as the address of
// its first entry and the index of its last entry (count - 1).
//
// The value word is pointer-wide on this target (it holds addresses for most
// tags), followed by the one-byte type tag; the rest of the entry is unused.
#pragma once
#include <cstdint>

namespace SysUtils {

enum ArgumentTag : std::uint8_t {
  ArgInteger = 0,         // signed 32-bit integer
  ArgBoolean = 1,         // accepted by no directive
  ArgChar = 2,            // character in the low byte
  ArgExtended = 3,        // address of a long double
  ArgShortString = 4,     // address of a short string (length byte first)
  ArgPointer = 5,         // a pointer
  ArgZeroTerminated = 6,  // address of a zero-terminated string
  ArgObject = 7,          // accepted by no directive
  ArgClass = 8,           // accepted by no directive
  ArgCurrency = 9,        // address of a 64-bit currency value (amount x 10000)
};

struct FormatArgument {
  union {
    std::int32_t integer;
    unsigned char character;
    const long double* extended;
    const unsigned char* shortString;
    const void* pointer;
    const char* zeroTerminated;
    const std::int64_t* currency;
    std::uint64_t word;
  } value;
  std::uint8_t tag;
  std::uint8_t unused[7];
};
static_assert(sizeof(FormatArgument) == 16);

}  // namespace SysUtils

namespace SysUtils {

// Builders for argument entries, so C++ callers can write
//   Format("%s: %d", {ZeroTerminatedArgument(name), IntegerArgument(n)}).
// The referenced values must outlive the call that reads the list.
inline FormatArgument IntegerArgument(std::int32_t v) {
  FormatArgument a{};
  a.value.integer = v;
  a.tag = ArgInteger;
  return a;
}
inline FormatArgument CharArgument(char c) {
  FormatArgument a{};
  a.value.character = static_cast<unsigned char>(c);
  a.tag = ArgChar;
  return a;
}
inline FormatArgument ExtendedArgument(const long double* v) {
  FormatArgument a{};
  a.value.extended = v;
  a.tag = ArgExtended;
  return a;
}
inline FormatArgument ShortStringArgument(const unsigned char* s) {
  FormatArgument a{};
  a.value.shortString = s;
  a.tag = ArgShortString;
  return a;
}
inline FormatArgument PointerArgument(const void* p) {
  FormatArgument a{};
  a.value.pointer = p;
  a.tag = ArgPointer;
  return a;
}
inline FormatArgument ZeroTerminatedArgument(const char* s) {
  FormatArgument a{};
  a.value.zeroTerminated = s;
  a.tag = ArgZeroTerminated;
  return a;
}
inline FormatArgument CurrencyArgument(const std::int64_t* v) {
  FormatArgument a{};
  a.value.currency = v;
  a.tag = ArgCurrency;
  return a;
}

}  // namespace SysUtils
