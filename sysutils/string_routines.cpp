/*
 * Short strings here are length-prefixed: byte 0 holds the length and bytes 1..length the
 * characters, so every routine reads that byte rather than looking for a terminator. Case
 * conversion and the four comparisons run through Translate and CompareThrough, each with one byte
 * table from TheCaseTables(). The three trims find the range to keep and copy it with Slice.
 * AppendLimited edits its destination in place, and the last two routines work on heap blocks
 * whose sizes the caller supplies.
 */
#include "sysutils/string_routines.h"

#include <algorithm>
#include <cstring>

#include "runtime/exports.h"
#include "runtime/heap.h"
#include "sysutils/case_tables.h"

namespace SysUtils {

namespace {

using Text = System::ShortString<255>;

// Maps each character through a 256-entry table indexed by the byte; the length byte is copied
// unchanged, so the result is as long as the input.
Text Translate(ConstShortStringPtr text, const unsigned char* table) {
  Text result;
  const std::uint8_t n = text[0];
  for (std::uint32_t i = 1; i <= n; ++i) result.bytes[i] = table[text[i]];
  result.bytes[0] = n;
  return result;
}

// Compares through a byte table (nil: the bytes themselves).
std::int32_t CompareThrough(ConstShortStringPtr a, ConstShortStringPtr b, const unsigned char* table) {
  // Only the shared prefix is compared; if it matches, the shorter string sorts first, e.g. "ab"
  // against "abc" gives 2 - 3 = -1.
  const std::uint32_t common = std::min(a[0], b[0]);
  for (std::uint32_t i = 1; i <= common; ++i) {
    std::int32_t x = table ? table[a[i]] : a[i];
    std::int32_t y = table ? table[b[i]] : b[i];
    if (x != y) return x - y;
  }
  return static_cast<std::int32_t>(a[0]) - static_cast<std::int32_t>(b[0]);
}

// Every control character counts as blank, not only the space.
bool IsBlank(unsigned char c) { return c <= 32; }

// Copies characters first .. last - 1 (1-based); first == last gives an empty string.
Text Slice(ConstShortStringPtr text, std::uint32_t first, std::uint32_t last) {
  Text result;
  result.Assign(std::string_view(reinterpret_cast<const char*>(text + first), last - first));
  return result;
}

bool IsIdentifierStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

}  // namespace

Text UpperCaseAscii(ConstShortStringPtr text) { return Translate(text, TheCaseTables().asciiUpper); }
Text LowerCaseAscii(ConstShortStringPtr text) { return Translate(text, TheCaseTables().asciiLower); }
Text UpperCaseNational(ConstShortStringPtr text) { return Translate(text, TheCaseTables().nationalUpper); }
Text LowerCaseNational(ConstShortStringPtr text) { return Translate(text, TheCaseTables().nationalLower); }

std::int32_t CompareOrdinal(ConstShortStringPtr a, ConstShortStringPtr b) {
  return CompareThrough(a, b, nullptr);
}

std::int32_t CompareIgnoreCase(ConstShortStringPtr a, ConstShortStringPtr b) {
  return CompareThrough(a, b, TheCaseTables().asciiUpper);
}

std::int32_t CompareNational(ConstShortStringPtr a, ConstShortStringPtr b) {
  return CompareThrough(a, b, TheCaseTables().collation);
}

std::int32_t CompareNationalIgnoreCase(ConstShortStringPtr a, ConstShortStringPtr b) {
  return CompareThrough(a, b, TheCaseTables().upperCollation);
}

Text Trim(ConstShortStringPtr text) {
  // last is one past the final character; for " ab " (length 4) first moves from 1 to 2 and last
  // from 5 to 4, leaving "ab". An empty or all-blank text ends with first == last.
  std::uint32_t first = 1, last = text[0] + 1u;
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return Slice(text, first, last);
}

Text TrimStart(ConstShortStringPtr text) {
  std::uint32_t first = 1;
  const std::uint32_t last = text[0] + 1u;
  while (first < last && IsBlank(text[first])) ++first;
  return Slice(text, first, last);
}

Text TrimEnd(ConstShortStringPtr text) {
  std::uint32_t last = text[0] + 1u;
  while (last > 1 && IsBlank(text[last - 1])) --last;
  return Slice(text, 1, last);
}

Text QuoteText(ConstShortStringPtr text) {
  Text result;
  result.Append('\'');
  for (std::uint32_t i = 1; i <= text[0]; ++i) {
    if (text[i] == '\'') result.Append('\'');
    result.Append(static_cast<char>(text[i]));
  }
  result.Append('\'');
  return result;
}

Text NormalizeLineBreaks(ConstShortStringPtr text) {
  Text result;
  const std::uint32_t n = text[0];
  for (std::uint32_t i = 1; i <= n; ++i) {
    const unsigned char c = text[i];
    if (c == '\n' || c == '\r') {
      result.Append("\r\n");
      // A carriage return followed by a line feed is one break, so the feed is skipped; "\n\r"
      // stays two breaks, since only CR LF is merged.
      if (c == '\r' && i < n && text[i + 1] == '\n') ++i;
    } else {
      result.Append(static_cast<char>(c));
    }
  }
  return result;
}

bool IsIdentifier(ConstShortStringPtr text) {
  // The empty string is not an identifier, and only ASCII letters count, so national characters
  // are rejected.
  if (text[0] == 0 || !IsIdentifierStart(text[1])) return false;
  for (std::uint32_t i = 2; i <= text[0]; ++i)
    if (!IsIdentifierStart(text[i]) && !(text[i] >= '0' && text[i] <= '9')) return false;
  return true;
}

void AppendLimited(ConstShortStringPtr source, std::int32_t maximum, ShortStringPtr destination) {
  // maximum is clamped to the 255 characters a short string holds; a destination already at or
  // over it, which includes any maximum of 0 or below, is left alone.
  maximum = std::min(maximum, 255);
  const std::int32_t length = destination[0];
  if (length >= maximum) return;
  // E.g. length 250, maximum 255 and a source of 10: 5 characters are copied and the length
  // becomes 255. memmove keeps this correct when source lies in the same buffer.
  const std::int32_t n = std::min<std::int32_t>(source[0], maximum - length);
  std::memmove(destination + 1 + length, source + 1, static_cast<std::size_t>(n));
  destination[0] = static_cast<unsigned char>(length + n);
}

void* AllocateZeroed(std::uint32_t size) {
  void* block = System::AllocateMemory(size);
  // A failed allocation is returned as nil without touching memory.
  if (block != nullptr) std::memset(block, 0, size);
  return block;
}

void* ReallocateBlock(void* oldBlock, std::uint32_t oldSize, std::uint32_t newSize) {
  if (newSize == 0) {
    if (oldSize != 0) System::ReleaseMemory(oldBlock, oldSize);
    return nullptr;
  }
  unsigned char* block = static_cast<unsigned char*>(System::AllocateMemory(newSize));
  // On failure the old block is kept and still belongs to the caller.
  if (block == nullptr) return nullptr;
  const std::uint32_t kept = std::min(oldSize, newSize);
  if (kept != 0) std::memcpy(block, oldBlock, kept);
  // Bytes past the kept part are zeroed, e.g. 8 old bytes into 12 new ones leaves bytes 8..11
  // zero; the old block is released only after the copy.
  std::memset(block + kept, 0, newSize - kept);
  if (oldSize != 0) System::ReleaseMemory(oldBlock, oldSize);
  return block;
}

TAVRIL_EXPORT(1767, "UpperCaseAscii", Routine, &UpperCaseAscii);
TAVRIL_EXPORT(1751, "LowerCaseAscii", Routine, &LowerCaseAscii);
TAVRIL_EXPORT(1681, "UpperCaseNational", Routine, &UpperCaseNational);
TAVRIL_EXPORT(1674, "LowerCaseNational", Routine, &LowerCaseNational);
TAVRIL_EXPORT(1855, "CompareOrdinal", Routine, &CompareOrdinal);
TAVRIL_EXPORT(1664, "CompareIgnoreCase", Routine, &CompareIgnoreCase);
TAVRIL_EXPORT(1758, "CompareNational", Routine, &CompareNational);
TAVRIL_EXPORT(1811, "CompareNationalIgnoreCase", Routine, &CompareNationalIgnoreCase);
TAVRIL_EXPORT(1863, "Trim", Routine, &Trim);
TAVRIL_EXPORT(1766, "TrimStart", Routine, &TrimStart);
TAVRIL_EXPORT(1837, "TrimEnd", Routine, &TrimEnd);
TAVRIL_EXPORT(1670, "QuoteText", Routine, &QuoteText);
TAVRIL_EXPORT(1745, "NormalizeLineBreaks", Routine, &NormalizeLineBreaks);
TAVRIL_EXPORT(1850, "IsIdentifier", Routine, &IsIdentifier);
TAVRIL_EXPORT(1812, "AppendLimited", Routine, &AppendLimited);
TAVRIL_EXPORT(1671, "AllocateZeroed", Routine, &AllocateZeroed);
TAVRIL_EXPORT(1731, "ReallocateBlock", Routine, &ReallocateBlock);

}  // namespace SysUtils
