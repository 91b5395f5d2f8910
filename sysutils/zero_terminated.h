// Zero-terminated string routines. Comparisons give the difference of the
// first unequal bytes (a's minus b's, unsigned), 0 when equal; the
// terminator takes part. ZCopy, ZAppend and ZFromShort trust the
// destination to be large enough; the Limited forms bound what they write.
#pragma once
#include <cstdint>

#include "runtime/short_string.h"

namespace SysUtils {

std::uint32_t ZLength(const char* a);
char* ZEnd(char* a);
// Moves count bytes; the areas may overlap.
char* ZMove(char* destination, const char* source, std::uint32_t count);
char* ZCopy(char* destination, const char* source);
// Returns the address of destination's new zero.
char* ZCopyEnd(char* destination, const char* source);
// At most maximum characters and a zero.
char* ZCopyLimited(char* destination, const char* source, std::uint32_t maximum);
char* ZFromShort(char* destination, System::ConstShortStringPtr text);
char* ZFromShortLimited(char* destination, System::ConstShortStringPtr text, std::uint32_t maximum);
char* ZAppend(char* destination, const char* source);
// destination ends up with at most maximum characters.
char* ZAppendLimited(char* destination, const char* source, std::uint32_t maximum);
std::int32_t ZCompare(const char* a, const char* b);
std::int32_t ZCompareIgnoreCase(const char* a, const char* b);
// At most maximum characters; maximum 0 gives 0.
std::int32_t ZCompareLimited(const char* a, const char* b, std::uint32_t maximum);
std::int32_t ZCompareLimitedIgnoreCase(const char* a, const char* b, std::uint32_t maximum);
// First / last c in a (the zero itself can be found), nil if none.
char* ZFindChar(const char* a, char c);
char* ZFindCharLast(const char* a, char c);
// First occurrence of sub in a; nil when sub is empty or absent.
char* ZFindText(const char* a, const char* sub);
char* ZUpper(char* a);
char* ZLower(char* a);
// The first 255 characters as a short string.
System::ShortString<255> ZToShort(const char* a);

// A heap string buffer of size bytes that knows its size: the block is 4
// bytes longer and starts with size + 4. Sizes that do not fit that count
// are out of memory.
char* ZAllocate(std::uint32_t size);
std::uint32_t ZBufferSize(const char* a);
// Copies into a new buffer of length + 1 bytes; nil for nil (ZDuplicate)
// and for the empty string (ZDuplicateShort).
char* ZDuplicate(const char* a);
char* ZDuplicateShort(System::ConstShortStringPtr text);
// Releases a buffer from ZAllocate; nothing for nil.
void ZDispose(char* a);

}  // namespace SysUtils
