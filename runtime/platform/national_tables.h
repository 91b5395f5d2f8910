// National case mapping and collation of the current code page (437).
#pragma once
#include <cstdint>

namespace System::Platform {

// Maps `length` bytes of buffer to upper case in place for a country and
// code page (0 = the current one; only code page 437 is known). ASCII
// letters and the Latin-1 and Greek small letters whose capitals the code
// page holds ("é" -> "É", "σ" -> "Σ") are mapped; others stay as they
// are ("â", "ß"). Returns 0, or 87 for an unknown code page.
std::uint32_t DosMapCase(std::uint32_t country, std::uint32_t codePage, std::uint32_t length,
                         char* buffer);

// Fills up to `length` bytes of table with the collation weight of each
// byte value for a country and code page (0 = current) and sets
// *dataLength to the count filled. The weights are the byte values
// themselves, so national comparison orders as ordinal comparison does.
// Returns 0, or 87 for an unknown code page.
std::uint32_t DosQueryCollate(std::uint32_t length, std::uint32_t country, std::uint32_t codePage,
                              unsigned char* table, std::uint32_t* dataLength);

}  // namespace System::Platform
