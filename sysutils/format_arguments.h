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
