// Short-string routines: case conversion through the ASCII and national
// tables, comparisons, trimming, quoting, line breaks, identifiers, and
// two heap-block helpers.
#pragma once
#include <cstdint>

#include "runtime/short_string.h"

namespace SysUtils {

using System::ConstShortStringPtr;
using System::ShortStringPtr;


System::ShortString<255> UpperCaseAscii(ConstShortStringPtr text);
System::ShortString<255> LowerCaseAscii(ConstShortStringPtr text);
System::ShortString<255> UpperCaseNational(ConstShortStringPtr text);
System::ShortString<255> LowerCaseNational(ConstShortStringPtr text);

// Negative, zero or positive: the difference of the first unequal pair of
// bytes (a's minus b's), else length(a) - length(b).
std::int32_t CompareOrdinal(ConstShortStringPtr a, ConstShortStringPtr b);
// The same with 'a'..'z' folded to upper case.
std::int32_t CompareIgnoreCase(ConstShortStringPtr a, ConstShortStringPtr b);
// The same over the national collation weights.
std::int32_t CompareNational(ConstShortStringPtr a, ConstShortStringPtr b);
// National upper case, then the collation weights.
std::int32_t CompareNationalIgnoreCase(ConstShortStringPtr a, ConstShortStringPtr b);

// Remove characters 0..32 from both ends, the start, the end.
System::ShortString<255> Trim(ConstShortStringPtr text);
System::ShortString<255> TrimStart(ConstShortStringPtr text);
System::ShortString<255> TrimEnd(ConstShortStringPtr text);
// 'it''s' style quoting; cut at 255 characters (a cut text loses its
// closing apostrophe).
System::ShortString<255> QuoteText(ConstShortStringPtr text);
// Every line break as carriage return + line feed; cut at 255 characters.
System::ShortString<255> NormalizeLineBreaks(ConstShortStringPtr text);
// A letter or "_" first, then letters, digits or "_".
bool IsIdentifier(ConstShortStringPtr text);
// Appends as much of source as keeps destination within maximum characters.
void AppendLimited(ConstShortStringPtr source, std::int32_t maximum, ShortStringPtr destination);

// A zero-filled heap block.
void* AllocateZeroed(std::uint32_t size);
// A block of newSize bytes holding the first min(oldSize, newSize) bytes of
// the old block and zeros beyond; the old block is released. newSize 0
// releases and gives nil.
void* ReallocateBlock(void* oldBlock, std::uint32_t oldSize, std::uint32_t newSize);

}  // namespace SysUtils
