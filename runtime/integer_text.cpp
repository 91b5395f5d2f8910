/*
 * Converts 32-bit integers to and from text. FormatInteger produces the bare digits, and
 * JustifyRight pads or truncates them into a field. The two output routines differ only in how
 * they mark the length: a count byte for short strings, a terminating zero for char arrays. For
 * input, ParseInteger reads a sign and then decimal digits, or hex digits after "$". TextToInteger
 * wraps it to skip leading spaces, require that the whole text is consumed, and report a 1-based
 * error position.
 */
#include "runtime/integer_text.h"

#include <algorithm>
#include <cstring>

#include "runtime/exports.h"

namespace System {

std::int32_t JustifyRight(const char* text, std::int32_t count, std::int32_t width,
                          char* destination, std::int32_t maximum) {
  maximum = std::max(maximum, 0);
  std::int32_t shown = std::min(count, maximum);
  // Width never cuts digits. With count 3, width 1 and maximum 10, the length is 3 and there is no
  // padding; with width 8 the length is 8, with 5 leading spaces.
  std::int32_t length = std::max(std::min(width, maximum), shown);
  std::int32_t pad = length - shown;
  std::memset(destination, ' ', static_cast<std::size_t>(pad));
  std::memcpy(destination + pad, text, static_cast<std::size_t>(shown));
  return length;
}

std::int32_t FormatInteger(std::int32_t value, char* out) {
  char digits[10];
  std::int32_t n = 0;
  // The magnitude in unsigned arithmetic covers -2147483648 as well.
  std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  // The do-while makes value 0 still produce "0". Digits come out least significant first, so the
  // loop below reverses them.
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  std::int32_t length = 0;
  if (value < 0) out[length++] = '-';
  while (n > 0) out[length++] = digits[--n];
  return length;
}

void IntegerToShort(std::int32_t value, std::int32_t width, ShortStringPtr destination,
                    std::int32_t maximum) {
  char text[11];
  std::int32_t c = FormatInteger(value, text);
  // The length lives in the first byte, so a short string holds at most 255 characters.
  std::int32_t m = std::clamp(maximum, 0, 255);
  destination[0] = static_cast<unsigned char>(
      JustifyRight(text, c, width, reinterpret_cast<char*>(destination + 1), m));
}

void IntegerToChars(std::int32_t value, std::int32_t width, char* destination,
                    std::int32_t maximum) {
  char text[11];
  std::int32_t c = FormatInteger(value, text);
  destination[JustifyRight(text, c, width, destination, maximum)] = '\0';
}

bool ParseInteger(const char* text, std::size_t count, std::size_t* stop, std::int32_t* value) {
  std::size_t i = 0;
  if (count == 0) {
    *stop = 0;
    return false;
  }
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  std::uint32_t result = 0;
  std::size_t first;
  if (i < count && text[i] == '$') {
    first = ++i;
    for (; i < count; ++i) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      std::uint32_t digit;
      if (c >= '0' && c <= '9') digit = c - '0';
      else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else break;
      // A non-zero top nibble means the next shift would lose bits. So "$FFFFFFFF" is accepted and
      // becomes -1, while a ninth significant hex digit fails.
      if (result >> 28) {  // the digit would push significant bits out
        *stop = i;
        return false;
      }
      result = (result << 4) | digit;
    }
  } else {
    first = i;
    for (; i < count; ++i) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (c < '0' || c > '9') break;
      std::uint32_t digit = c - '0';
      // The decimal magnitude is capped at 2147483647 for either sign. So "-2147483648" fails
      // here, although "$" hex can express it.
      if (result > (0x7FFFFFFFu - digit) / 10) {
        *stop = i;
        return false;
      }
      result = result * 10 + digit;
    }
  }
  *stop = i;
  if (i == first) return false;  // a sign or "$" with no digit after it
  *value = static_cast<std::int32_t>(negative ? 0u - result : result);
  return true;
}

namespace {
std::int32_t TextToInteger(const char* text, std::size_t count, std::int32_t* errorPosition) {
  std::size_t start = Detail::SkipSpaces(text, count);
  std::size_t stop = 0;
  std::int32_t value = 0;
  // A valid number followed by other characters still fails. For "  12x", start is 2 and stop is
  // 2, giving error position 5, the 'x'.
  if (ParseInteger(text + start, count - start, &stop, &value) && start + stop == count) {
    *errorPosition = 0;
    return value;
  }
  *errorPosition = Detail::ErrorPosition(start + stop);
  return 0;
}
}  // namespace

std::int32_t ShortToInteger(ConstShortStringPtr text, std::int32_t* errorPosition) {
  return TextToInteger(reinterpret_cast<const char*>(text + 1), text[0], errorPosition);
}

std::int32_t CharsToInteger(const char* text, std::int32_t* errorPosition) {
  return TextToInteger(text, std::strlen(text), errorPosition);
}

TAVRIL_EXPORT(2363, "IntegerToShort", Routine, &IntegerToShort);
TAVRIL_EXPORT(2234, "IntegerToChars", Routine, &IntegerToChars);
TAVRIL_EXPORT(2295, "ShortToInteger", Routine, &ShortToInteger);
TAVRIL_EXPORT(2374, "CharsToInteger", Routine, &CharsToInteger);

}  // namespace System
