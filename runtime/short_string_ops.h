// The primitives compiled code calls for short strings. They work on the
// raw form (the address of the length byte). Where no maximum is passed the
// destination is a full 255-character variable (256 bytes); where a maximum
// m is passed nothing beyond m characters is written. Every routine accepts
// a destination that is also one of its sources.
#pragma once
#include <cstdint>

#include "runtime/short_string.h"

namespace System {

// destination = source.
void AssignShort(ConstShortStringPtr source, ShortStringPtr destination);
// destination = the first min(length, maximum) characters of source.
void AssignShortTruncated(ConstShortStringPtr source, ShortStringPtr destination,
                          std::int32_t maximum);
// destination = the one character c.
void CharToShort(char c, ShortStringPtr destination);
// destination = count characters (clamped to 0..255) copied from chars.
void CharsToShort(const char* chars, ShortStringPtr destination, std::int32_t count);
// Sets the length (clamped to 0..255); copies that many characters from
// buffer unless it is nil (then the characters are left as they are).
void MakeShort(ShortStringPtr destination, const char* buffer, std::int32_t length);
// destination = at most count characters of s from the 1-based index on.
// An index below 1 counts as 1, a negative count as 0.
void ShortCopy(ConstShortStringPtr s, std::int32_t index, std::int32_t count,
               ShortStringPtr destination);
// destination = destination + source, cut at 255 characters.
void ShortConcat(ShortStringPtr destination, ConstShortStringPtr source);
// 1-based index of the first occurrence of sub in s; 0 if none or sub empty.
std::int32_t ShortPos(ConstShortStringPtr sub, ConstShortStringPtr s);
// Negative, zero or positive as a is below, equal to or above b (unsigned
// bytes; a proper prefix is below).
std::int32_t ShortCompare(ConstShortStringPtr a, ConstShortStringPtr b);
// Inserts source into s (maximum m) before the 1-based index; an index
// beyond the end appends.
void ShortInsert(ConstShortStringPtr source, ShortStringPtr s, std::int32_t maximum,
                 std::int32_t index);
// Removes count characters from the 1-based index on.
void ShortDelete(ShortStringPtr s, std::int32_t index, std::int32_t count);
// 'a'..'z' to 'A'..'Z'; every other byte unchanged.
char UpperCaseChar(char c);

}  // namespace System
