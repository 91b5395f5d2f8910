/*
 * Builds the case and collation tables once, on the first call of TheCaseTables. The sources are
 * fixed ASCII rules plus the platform's national case mapping and collation weights. The national
 * tables and collation start as identity, so a platform call that fails leaves them usable.
 */
#include "sysutils/case_tables.h"

#include "runtime/platform/national_tables.h"

namespace SysUtils {

namespace {

CaseTables BuildTables() {
  CaseTables t;
  for (int i = 0; i < 256; ++i) {
    const unsigned char c = static_cast<unsigned char>(i);
    t.asciiUpper[i] = c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 0x20) : c;
    t.asciiLower[i] = c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 0x20) : c;
    t.nationalUpper[i] = c;
    t.nationalLower[i] = c;
    t.collation[i] = c;
  }
  // Country 0 and code page 0: the current ones. On failure the identity stays.
  System::Platform::DosMapCase(0, 0, 256, reinterpret_cast<char*>(t.nationalUpper));
  // Only characters that the mapping changes are inverted; every other lower-case entry keeps its
  // identity value.
  for (int i = 0; i < 256; ++i)
    if (t.nationalUpper[i] != i) t.nationalLower[t.nationalUpper[i]] = static_cast<unsigned char>(i);
  std::uint32_t filled = 0;
  System::Platform::DosQueryCollate(256, 0, 0, t.collation, &filled);
  for (int i = 0; i < 256; ++i) t.upperCollation[i] = t.collation[t.nationalUpper[i]];
  return t;
}

}  // namespace

const CaseTables& TheCaseTables() {
  static const CaseTables tables = BuildTables();
  return tables;
}

}  // namespace SysUtils
