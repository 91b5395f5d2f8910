// Prints the export table of TAVRIL32: one line per entry, in ordinal
// order: ordinal, name, kind.
#include <cstdio>

#include "runtime/exports.h"

int main() {
  std::size_t count = 0;
  const System::ExportEntry* table = System::ExportTable(&count);
  for (std::size_t i = 0; i < count; ++i) {
    std::printf("%u\t%s\t%s\n", table[i].ordinal, table[i].name,
                System::ExportKindName(table[i].kind));
  }
  return 0;
}
