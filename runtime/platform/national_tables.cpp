/*
 * Upper-cases code page 437 bytes through a 256-entry table built once from the code page's
 * Unicode mapping, and reports an identity collation table. Both services accept only code page 0
 * or 437 and ignore the country.
 */
#include "runtime/platform/national_tables.h"

#include <array>

#include "runtime/platform/codepage.h"

namespace System::Platform {

namespace {

constexpr std::uint32_t kInvalidParameter = 87;

bool KnownCodePage(std::uint32_t codePage) { return codePage == 0 || codePage == 437; }

// Small Latin-1 letters (U+00E0-U+00FE without U+00F7) and Greek small
// letters (U+03B1-U+03C9) sit 0x20 above their capitals.
bool HasCapitalBelow(std::uint32_t cp) {
  // U+03C2, the final sigma, is excluded because the code point 0x20 below it is unassigned.
  return (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) || (cp >= 0x3B1 && cp <= 0x3C9 && cp != 0x3C2);
}

// ASCII letters drop by 0x20. A byte above 0x7F goes through Unicode: if its capital, 0x20 below,
// converts back to a nonzero byte, that byte is used; otherwise the byte maps to itself.
std::array<unsigned char, 256> BuildUpperTable() {
  std::array<unsigned char, 256> table{};
  for (int i = 0; i < 256; ++i) {
    unsigned char c = static_cast<unsigned char>(i);
    if (c >= 'a' && c <= 'z') {
      c = static_cast<unsigned char>(c - 0x20);
    } else if (c >= 0x80) {
      std::uint32_t cp = Cp437ToUnicode(c);
      if (HasCapitalBelow(cp)) {
        unsigned char capital = UnicodeToCp437(cp - 0x20, 0);
        if (capital != 0) c = capital;
      }
    }
    table[static_cast<std::size_t>(i)] = c;
  }
  return table;
}

const std::array<unsigned char, 256>& UpperTable() {
  // Built on first use by thread-safe static initialisation.
  static const std::array<unsigned char, 256> table = BuildUpperTable();
  return table;
}

}  // namespace

std::uint32_t DosMapCase(std::uint32_t country, std::uint32_t codePage, std::uint32_t length,
                         char* buffer) {
  (void)country;  // one set of rules for every country
  if (!KnownCodePage(codePage)) return kInvalidParameter;
  const auto& upper = UpperTable();
  // Mapped in place; a length of 0 leaves the buffer untouched.
  for (std::uint32_t i = 0; i < length; ++i)
    buffer[i] = static_cast<char>(upper[static_cast<unsigned char>(buffer[i])]);
  return 0;
}

std::uint32_t DosQueryCollate(std::uint32_t length, std::uint32_t country, std::uint32_t codePage,
                              unsigned char* table, std::uint32_t* dataLength) {
  (void)country;
  if (!KnownCodePage(codePage)) return kInvalidParameter;
  // At most 256 weights exist: a length of 300 fills 256 and sets *dataLength to 256, while a
  // length of 10 fills weights 0 to 9.
  std::uint32_t n = length < 256 ? length : 256;
  for (std::uint32_t i = 0; i < n; ++i) table[i] = static_cast<unsigned char>(i);
  *dataLength = n;
  return 0;
}

}  // namespace System::Platform
