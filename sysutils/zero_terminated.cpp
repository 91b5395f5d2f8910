/*
 * Routines for zero-terminated strings: length, copying, appending, comparing, searching, case
 * change and conversion to and from length-prefixed short strings, plus heap buffers. ZAllocate
 * puts a 4-byte header holding the total block size before the characters it hands out,
 * ZBufferSize reads it back and ZDispose uses it to release the block, so only pointers from
 * ZAllocate, ZDuplicate or ZDuplicateShort may be passed to those two. The four comparisons share
 * one template that folds ASCII letters when asked.
 */
#include "sysutils/zero_terminated.h"

#include <algorithm>
#include <cstring>

#include "runtime/exports.h"
#include "runtime/heap.h"
#include "runtime/runtime_errors.h"

namespace SysUtils {

namespace {

constexpr std::uint32_t kSizeHeader = 4;

unsigned char Fold(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 0x20) : c; }

template <bool IgnoreCase>
std::int32_t CompareBytes(const char* a, const char* b, std::uint32_t maximum) {
  // Stops at the first differing byte, at a terminator both share, or after maximum bytes (maximum
  // 0 gives 0); e.g. "ab" against "abc" meets 0 against 'c' and gives -99, and ignoring case "a"
  // against "B" gives 'A' - 'B' = -1.
  for (std::uint32_t i = 0; i < maximum; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (IgnoreCase) {
      x = Fold(x);
      y = Fold(y);
    }
    if (x != y) return static_cast<std::int32_t>(x) - static_cast<std::int32_t>(y);
    if (x == 0) return 0;
  }
  return 0;
}

}  // namespace

std::uint32_t ZLength(const char* a) { return static_cast<std::uint32_t>(std::strlen(a)); }

char* ZEnd(char* a) { return a + std::strlen(a); }

// Copies exactly count bytes, overlap allowed, and adds no terminator.
char* ZMove(char* destination, const char* source, std::uint32_t count) {
  std::memmove(destination, source, count);
  return destination;
}

char* ZCopy(char* destination, const char* source) {
  std::memmove(destination, source, std::strlen(source) + 1);
  return destination;
}

char* ZCopyEnd(char* destination, const char* source) {
  const std::size_t n = std::strlen(source);
  std::memmove(destination, source, n + 1);
  // Points at the copied terminator, so a following copy appends.
  return destination + n;
}

char* ZCopyLimited(char* destination, const char* source, std::uint32_t maximum) {
  // Copies at most maximum characters and then a terminator, so destination needs maximum + 1
  // bytes.
  const std::size_t n = strnlen(source, maximum);
  std::memmove(destination, source, n);
  destination[n] = '\0';
  return destination;
}

char* ZFromShort(char* destination, System::ConstShortStringPtr text) {
  // destination needs text[0] + 1 bytes.
  std::memmove(destination, text + 1, text[0]);
  destination[text[0]] = '\0';
  return destination;
}

char* ZFromShortLimited(char* destination, System::ConstShortStringPtr text, std::uint32_t maximum) {
  const std::uint32_t n = std::min<std::uint32_t>(text[0], maximum);
  std::memmove(destination, text + 1, n);
  destination[n] = '\0';
  return destination;
}

char* ZAppend(char* destination, const char* source) {
  ZCopy(ZEnd(destination), source);
  return destination;
}

char* ZAppendLimited(char* destination, const char* source, std::uint32_t maximum) {
  // maximum bounds the whole destination text, not the part added: "abc" with maximum 5 and source
  // "xyz" becomes "abcxy"; a destination already at maximum is unchanged.
  const std::size_t length = strnlen(destination, maximum);
  if (length < maximum) ZCopyLimited(destination + length, source, static_cast<std::uint32_t>(maximum - length));
  return destination;
}

// The all-ones limit lets the comparison run until a difference or a shared terminator.
std::int32_t ZCompare(const char* a, const char* b) { return CompareBytes<false>(a, b, 0xFFFFFFFFu); }
std::int32_t ZCompareIgnoreCase(const char* a, const char* b) { return CompareBytes<true>(a, b, 0xFFFFFFFFu); }
std::int32_t ZCompareLimited(const char* a, const char* b, std::uint32_t maximum) {
  return CompareBytes<false>(a, b, maximum);
}
std::int32_t ZCompareLimitedIgnoreCase(const char* a, const char* b, std::uint32_t maximum) {
  return CompareBytes<true>(a, b, maximum);
}

char* ZFindChar(const char* a, char c) { return const_cast<char*>(std::strchr(a, c)); }

char* ZFindCharLast(const char* a, char c) { return const_cast<char*>(std::strrchr(a, c)); }

char* ZFindText(const char* a, const char* sub) {
  // An empty search text gives nil, where strstr would give a.
  if (*sub == '\0') return nullptr;
  return const_cast<char*>(std::strstr(a, sub));
}

char* ZUpper(char* a) {
  for (char* p = a; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 0x20);
  return a;
}

char* ZLower(char* a) {
  for (char* p = a; *p; ++p)
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p + 0x20);
  return a;
}

System::ShortString<255> ZToShort(const char* a) {
  System::ShortString<255> result;
  // Text past 255 characters is cut.
  const std::size_t n = strnlen(a, 255);
  std::memcpy(result.Chars(), a, n);
  result.bytes[0] = static_cast<unsigned char>(n);
  return result;
}

char* ZAllocate(std::uint32_t size) {
  // A size this large would overflow total, so it is reported as out of memory with the caller's
  // return address.
  if (size > 0xFFFFFFFFu - kSizeHeader) System::ReportErrorIndex(System::ErrOutOfMemory, __builtin_return_address(0));
  const std::uint32_t total = size + kSizeHeader;
  unsigned char* block = static_cast<unsigned char*>(System::AllocateMemory(total));
  if (block == nullptr) return nullptr;
  // The header stores size + 4, e.g. a request for 10 stores 14 and ZBufferSize later gives 10;
  // the characters themselves are not zeroed here.
  std::memcpy(block, &total, kSizeHeader);
  return reinterpret_cast<char*>(block + kSizeHeader);
}

std::uint32_t ZBufferSize(const char* a) {
  std::uint32_t total;
  std::memcpy(&total, a - kSizeHeader, kSizeHeader);
  return total - kSizeHeader;
}

char* ZDuplicate(const char* a) {
  if (a == nullptr) return nullptr;
  const std::uint32_t n = ZLength(a);
  char* copy = ZAllocate(n + 1);
  if (copy != nullptr) std::memcpy(copy, a, n + 1);
  return copy;
}

char* ZDuplicateShort(System::ConstShortStringPtr text) {
  // An empty short string gives nil rather than an empty buffer.
  if (text[0] == 0) return nullptr;
  char* copy = ZAllocate(text[0] + 1u);
  if (copy != nullptr) ZFromShort(copy, text);
  return copy;
}

void ZDispose(char* a) {
  if (a == nullptr) return;
  std::uint32_t total;
  // The size is read back from the header, so the pointer must be one ZAllocate returned.
  std::memcpy(&total, a - kSizeHeader, kSizeHeader);
  System::ReleaseMemory(a - kSizeHeader, total);
}

TAVRIL_EXPORT(1713, "ZLength", Routine, &ZLength);
TAVRIL_EXPORT(1695, "ZEnd", Routine, &ZEnd);
TAVRIL_EXPORT(1815, "ZMove", Routine, &ZMove);
TAVRIL_EXPORT(1824, "ZCopy", Routine, &ZCopy);
TAVRIL_EXPORT(1836, "ZCopyEnd", Routine, &ZCopyEnd);
TAVRIL_EXPORT(1862, "ZCopyLimited", Routine, &ZCopyLimited);
TAVRIL_EXPORT(1871, "ZFromShort", Routine, &ZFromShort);
TAVRIL_EXPORT(1685, "ZFromShortLimited", Routine, &ZFromShortLimited);
TAVRIL_EXPORT(1699, "ZAppend", Routine, &ZAppend);
TAVRIL_EXPORT(1727, "ZAppendLimited", Routine, &ZAppendLimited);
TAVRIL_EXPORT(1777, "ZCompare", Routine, &ZCompare);
TAVRIL_EXPORT(1814, "ZCompareIgnoreCase", Routine, &ZCompareIgnoreCase);
TAVRIL_EXPORT(1823, "ZCompareLimited", Routine, &ZCompareLimited);
TAVRIL_EXPORT(1848, "ZCompareLimitedIgnoreCase", Routine, &ZCompareLimitedIgnoreCase);
TAVRIL_EXPORT(1730, "ZFindChar", Routine, &ZFindChar);
TAVRIL_EXPORT(1810, "ZFindCharLast", Routine, &ZFindCharLast);
TAVRIL_EXPORT(1791, "ZFindText", Routine, &ZFindText);
TAVRIL_EXPORT(1874, "ZUpper", Routine, &ZUpper);
TAVRIL_EXPORT(1868, "ZLower", Routine, &ZLower);
TAVRIL_EXPORT(1729, "ZToShort", Routine, &ZToShort);
TAVRIL_EXPORT(1748, "ZAllocate", Routine, &ZAllocate);
TAVRIL_EXPORT(1684, "ZBufferSize", Routine, &ZBufferSize);
TAVRIL_EXPORT(1757, "ZDuplicate", Routine, &ZDuplicate);
TAVRIL_EXPORT(1822, "ZDuplicateShort", Routine, &ZDuplicateShort);
TAVRIL_EXPORT(1680, "ZDispose", Routine, &ZDispose);

}  // namespace SysUtils
