// 32-bit integers to and from decimal text.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/short_string.h"

namespace System {

// Places the count characters of text right-justified in a field of width
// characters into destination, writing at most maximum characters: length
// max(min(width, maximum), min(count, maximum)), leading spaces, then the
// first min(count, maximum) characters. Returns the length.
std::int32_t JustifyRight(const char* text, std::int32_t count, std::int32_t width,
                          char* destination, std::int32_t maximum);

// Decimal digits of value with a leading "-" when negative; writes at most
// 11 characters and returns their count.
std::int32_t FormatInteger(std::int32_t value, char* out);

// value right-justified in width into a short string of maximum length m.
void IntegerToShort(std::int32_t value, std::int32_t width, ShortStringPtr destination,
                    std::int32_t maximum);
// The same as a zero-terminated string: at most maximum characters and a
// byte 0 (destination holds maximum + 1 bytes).
void IntegerToChars(std::int32_t value, std::int32_t width, char* destination,
                    std::int32_t maximum);

// Parses an optional sign and then "$" with hexadecimal digits or decimal
// digits from the count characters at text. *stop receives the index where
// parsing stopped: the first character not consumed, or on failure the one
// that failed (count when the text ended too early). Returns false on
// failure; *value is set only on success.
bool ParseInteger(const char* text, std::size_t count, std::size_t* stop, std::int32_t* value);

// The whole text (after leading spaces) as an integer. On success
// *errorPosition = 0; on failure the value is 0 and *errorPosition is the
// 1-based index of the character where parsing stopped.
std::int32_t ShortToInteger(ConstShortStringPtr text, std::int32_t* errorPosition);
std::int32_t CharsToInteger(const char* text, std::int32_t* errorPosition);

namespace Detail {
// The skeleton both text-to-number routines share: skip spaces, parse,
// demand the end of the text, compute the 1-based error position.
inline std::size_t SkipSpaces(const char* text, std::size_t count) {
  std::size_t i = 0;
  while (i < count && text[i] == ' ') ++i;
  return i;
}
inline std::int32_t ErrorPosition(std::size_t index) {
  return index >= 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(index + 1);
}
}  // namespace Detail

}  // namespace System
