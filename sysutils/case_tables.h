// The five translation tables of the string routines, built together on
// first use (thread-safe) and never changed afterwards.
#pragma once
#include <cstdint>

namespace SysUtils {

struct CaseTables {
  unsigned char asciiUpper[256];     // 'a'..'z' -> 'A'..'Z'
  unsigned char asciiLower[256];     // 'A'..'Z' -> 'a'..'z'
  unsigned char nationalUpper[256];  // the platform's case mapping
  unsigned char nationalLower[256];  // inverse of nationalUpper; the highest small letter wins
  unsigned char collation[256];      // the platform's collation weights
  unsigned char upperCollation[256];  // collation[nationalUpper[c]], for comparisons ignoring case
};

const CaseTables& TheCaseTables();

}  // namespace SysUtils
