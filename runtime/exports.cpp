/*
 * Gives ordered access to the export entries that the linker gathers into the tavril_exports
 * section. The section is sorted by ordinal once, on the first call that asks for the table. Every
 * lookup goes through ExportTable, so that sort has always happened first, and ordinal lookups are
 * binary searches over the sorted table.
 */
#include "runtime/exports.h"

#include <algorithm>
#include <mutex>

// Bounds of the linker-collected section; weak so that a program without any
// entry still links.
extern "C" {
extern System::ExportEntry __start_tavril_exports[] __attribute__((weak, visibility("hidden")));
extern System::ExportEntry __stop_tavril_exports[] __attribute__((weak, visibility("hidden")));
}

namespace System {
namespace {

std::once_flag sortOnce;

ExportEntry* Begin() { return __start_tavril_exports; }
ExportEntry* End() { return __stop_tavril_exports; }

void SortTable() {
  // call_once makes the sort happen once even when several threads ask for the table at the same
  // time; the stable sort keeps entries with equal ordinals in link order.
  std::call_once(sortOnce, [] {
    // Without any entry the weak bounds are null, and there is nothing to sort.
    if (Begin() == nullptr) return;
    std::stable_sort(Begin(), End(), [](const ExportEntry& a, const ExportEntry& b) {
      return a.ordinal < b.ordinal;
    });
  });
}

}  // namespace

const char* ExportKindName(ExportKind kind) {
  switch (kind) {
    case ExportKind::Routine: return "routine";
    case ExportKind::Variable: return "variable";
    case ExportKind::ClassRecord: return "class record";
    case ExportKind::TypeInfo: return "type info";
  }
  return "?";
}

const ExportEntry* ExportTable(std::size_t* count) {
  SortTable();
  *count = Begin() ? static_cast<std::size_t>(End() - Begin()) : 0;
  return Begin();
}

const ExportEntry* FindExportByOrdinal(std::uint32_t ordinal) {
  std::size_t n = 0;
  const ExportEntry* table = ExportTable(&n);
  const ExportEntry* end = table + n;
  const ExportEntry* it = std::lower_bound(
      table, end, ordinal, [](const ExportEntry& e, std::uint32_t o) { return e.ordinal < o; });
  // With duplicates, lower_bound yields the first entry of the equal run.
  return (it != end && it->ordinal == ordinal) ? it : nullptr;
}

const void* QueryExportAddress(std::uint32_t ordinal) {
  const ExportEntry* e = FindExportByOrdinal(ordinal);
  return e ? e->address : nullptr;
}

// Reports each repeated ordinal once: for 5, 5, 5, 7 only the second 5 counts, because the third
// sees a 5 two places back. The return value counts every duplicate found, even past cap, so the
// caller can tell when out was too small.
std::size_t DuplicateOrdinals(std::uint32_t* out, std::size_t cap) {
  std::size_t n = 0, found = 0;
  const ExportEntry* table = ExportTable(&n);
  for (std::size_t i = 1; i < n; ++i) {
    if (table[i].ordinal == table[i - 1].ordinal &&
        (i < 2 || table[i - 2].ordinal != table[i].ordinal)) {
      if (found < cap) out[found] = table[i].ordinal;
      ++found;
    }
  }
  return found;
}

}  // namespace System
