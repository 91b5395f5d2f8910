/*
 * Short-string primitives that compiled code calls on the raw length-prefixed form. ClampLength
 * brings every count or maximum into 0..255, and AppendCut appends characters to a 255-character
 * result, stopping at 255. The copies use memmove, so a destination may overlap its source.
 * ShortInsert builds its result in a local buffer because it reads s while it rewrites it.
 */
#include "runtime/short_string_ops.h"

#include <algorithm>
#include <cstring>

#include "runtime/exports.h"

namespace System {

namespace {

std::int32_t ClampLength(std::int64_t n) {
  // Taking a 64-bit argument lets negative or huge 32-bit values clamp without wrapping.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, 0, 255));
}

// Characters [from, from + count) of s (0-based, already within bounds)
// appended to a 255-character result, cut at 255. Returns the new length.
std::int32_t AppendCut(unsigned char* result, std::int32_t length, const unsigned char* chars,
                       std::int32_t count) {
  // Example: length 250 and count 10 copy 5 characters and return 255; a negative count copies
  // nothing and returns length unchanged.
  std::int32_t n = std::min(count, 255 - length);
  if (n > 0) std::memmove(result + 1 + length, chars, static_cast<std::size_t>(n));
  return length + std::max(n, 0);
}

}  // namespace

void AssignShort(ConstShortStringPtr source, ShortStringPtr destination) {
  // Copies the length byte together with the characters; destination must hold source[0] + 1
  // bytes.
  std::memmove(destination, source, std::size_t{source[0]} + 1);
}

void AssignShortTruncated(ConstShortStringPtr source, ShortStringPtr destination,
                          std::int32_t maximum) {
  // A maximum of 0 or below gives an empty destination.
  std::int32_t n = std::min<std::int32_t>(source[0], ClampLength(maximum));
  std::memmove(destination + 1, source + 1, static_cast<std::size_t>(n));
  destination[0] = static_cast<unsigned char>(n);
}

void CharToShort(char c, ShortStringPtr destination) {
  destination[0] = 1;
  destination[1] = static_cast<unsigned char>(c);
}

void CharsToShort(const char* chars, ShortStringPtr destination, std::int32_t count) {
  std::int32_t n = ClampLength(count);
  std::memmove(destination + 1, chars, static_cast<std::size_t>(n));
  destination[0] = static_cast<unsigned char>(n);
}

void MakeShort(ShortStringPtr destination, const char* buffer, std::int32_t length) {
  std::int32_t n = ClampLength(length);
  if (buffer) std::memmove(destination + 1, buffer, static_cast<std::size_t>(n));
  destination[0] = static_cast<unsigned char>(n);
}

void ShortCopy(ConstShortStringPtr s, std::int32_t index, std::int32_t count,
               ShortStringPtr destination) {
  std::int32_t length = s[0];
  // Arithmetic in 64 bits keeps index - 1 and length - from + 1 from overflowing. Example "HELLO",
  // index 2, count 10: from = 2, n = 4, result "ELLO".
  std::int64_t from = std::max<std::int64_t>(index, 1);
  std::int32_t n = 0;
  // An index past the end leaves n = 0, which gives an empty result.
  if (from <= length) n = static_cast<std::int32_t>(std::clamp<std::int64_t>(count, 0, length - from + 1));
  // The substring lies at or after the destination's first character, so a
  // downward move is safe when destination and s are the same variable.
  if (n > 0) std::memmove(destination + 1, s + from, static_cast<std::size_t>(n));
  destination[0] = static_cast<unsigned char>(n);
}

void ShortConcat(ShortStringPtr destination, ConstShortStringPtr source) {
  std::int32_t n = source[0];  // read before destination's length changes (s := s + s)
  destination[0] = static_cast<unsigned char>(AppendCut(destination, destination[0], source + 1, n));
}

std::int32_t ShortPos(ConstShortStringPtr sub, ConstShortStringPtr s) {
  std::int32_t n = sub[0], length = s[0];
  if (n == 0 || n > length) return 0;
  const unsigned char first = sub[1];
  const unsigned char* chars = s + 1;
  // Example: length 5 with n = 2 allows match starts at offsets 0..3.
  const unsigned char* last = chars + (length - n);  // last place a match can start
  for (const unsigned char* p = chars; p <= last; ++p) {
    // memchr jumps to the next occurrence of the first character; after a mismatch the loop's ++p
    // resumes the search one past it.
    p = static_cast<const unsigned char*>(std::memchr(p, first, static_cast<std::size_t>(last - p + 1)));
    if (!p) return 0;
    // Only the remaining n - 1 characters need checking; sub + 2 is the second character of sub.
    if (std::memcmp(p + 1, sub + 2, static_cast<std::size_t>(n - 1)) == 0)
      return static_cast<std::int32_t>(p - chars) + 1;
  }
  return 0;
}

std::int32_t ShortCompare(ConstShortStringPtr a, ConstShortStringPtr b) {
  std::int32_t la = a[0], lb = b[0];
  // memcmp compares as unsigned char, so bytes above 127 sort after ASCII.
  int c = std::memcmp(a + 1, b + 1, static_cast<std::size_t>(std::min(la, lb)));
  if (c != 0) return c < 0 ? -1 : 1;
  // With an equal common part, the shorter string is the lower one.
  return la < lb ? -1 : (la > lb ? 1 : 0);
}

void ShortInsert(ConstShortStringPtr source, ShortStringPtr s, std::int32_t maximum,
                 std::int32_t index) {
  // Built in a separate 255-character result: source may be s itself.
  unsigned char result[256];
  std::int32_t length = s[0];
  std::int64_t at = std::max<std::int64_t>(index, 1);
  // head is the number of characters kept before the insertion. Example: s "ABCD", index 3, source
  // "xy" gives head 2 and "ABxyCD"; an index past the end gives head = length.
  std::int32_t head = static_cast<std::int32_t>(std::min<std::int64_t>(at - 1, length));
  std::int32_t n = AppendCut(result, 0, s + 1, head);
  n = AppendCut(result, n, source + 1, source[0]);
  n = AppendCut(result, n, s + 1 + head, length - head);
  // The result is first cut at 255 characters, then at the maximum, so characters beyond the
  // maximum are lost from the end.
  n = std::min(n, ClampLength(maximum));
  std::memcpy(s + 1, result + 1, static_cast<std::size_t>(n));
  s[0] = static_cast<unsigned char>(n);
}

void ShortDelete(ShortStringPtr s, std::int32_t index, std::int32_t count) {
  if (count <= 0) return;
  std::int32_t length = s[0];
  // First part: the characters before the index.
  std::int32_t head = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{index} - 1, 0, length));
  // Second part: the characters from index + count on.
  std::int64_t from = std::max<std::int64_t>(std::int64_t{index} + count, 1);
  // Example "ABCDEF", index 2, count 3: head 1, from 5, tail 2, result "AEF". Index 0 with count 2
  // removes only the first character, and an index past the end leaves s unchanged.
  std::int32_t tail = from <= length ? static_cast<std::int32_t>(length - from + 1) : 0;
  if (tail > 0) std::memmove(s + 1 + head, s + from, static_cast<std::size_t>(tail));
  s[0] = static_cast<unsigned char>(std::min(head + tail, 255));
}

char UpperCaseChar(char c) {
  // Only ASCII letters change; CP437 letters above 127 stay as they are.
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

TAVRIL_EXPORT(2324, "AssignShort", Routine, &AssignShort);
TAVRIL_EXPORT(2264, "AssignShortTruncated", Routine, &AssignShortTruncated);
TAVRIL_EXPORT(2322, "CharToShort", Routine, &CharToShort);
TAVRIL_EXPORT(2343, "CharsToShort", Routine, &CharsToShort);
TAVRIL_EXPORT(2369, "MakeShort", Routine, &MakeShort);
TAVRIL_EXPORT(2206, "ShortCopy", Routine, &ShortCopy);
TAVRIL_EXPORT(2189, "ShortConcat", Routine, &ShortConcat);
TAVRIL_EXPORT(2157, "ShortPos", Routine, &ShortPos);
TAVRIL_EXPORT(2328, "ShortCompare", Routine, &ShortCompare);
TAVRIL_EXPORT(2361, "ShortInsert", Routine, &ShortInsert);
TAVRIL_EXPORT(2296, "ShortDelete", Routine, &ShortDelete);
TAVRIL_EXPORT(2254, "UpperCaseChar", Routine, &UpperCaseChar);

}  // namespace System
