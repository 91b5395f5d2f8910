// The library's export table: ordinal -> entry, the lookup a loader does
// when it binds a client's imports by ordinal.
//
// Each unit declares its own entries next to its code with TAVRIL_EXPORT;
// the entries are collected by the linker into one section, so no central
// list has to be edited when a unit is added.
#pragma once
#include <cstddef>
#include <cstdint>

namespace System {

enum class ExportKind : std::uint8_t { Routine, Variable, ClassRecord, TypeInfo };

struct ExportEntry {
  std::uint32_t ordinal;
  ExportKind kind;
  const char* name;
  const void* address;
};

// Text of a kind as tavril-exports prints it.
const char* ExportKindName(ExportKind kind);

// All entries in ascending ordinal order (sorted once, on first use).
const ExportEntry* ExportTable(std::size_t* count);

// Entry for an ordinal, or nullptr.
const ExportEntry* FindExportByOrdinal(std::uint32_t ordinal);

// Address for an ordinal, or nullptr (DosQueryProcAddr by ordinal).
const void* QueryExportAddress(std::uint32_t ordinal);

// Ordinals that occur more than once; 0 if the table is sound. Writes up
// to `cap` of them to `out`.
std::size_t DuplicateOrdinals(std::uint32_t* out, std::size_t cap);

}  // namespace System

#define TAVRIL_EXPORT_CAT2(a, b) a##b
#define TAVRIL_EXPORT_CAT(a, b) TAVRIL_EXPORT_CAT2(a, b)

// TAVRIL_EXPORT(ordinal, "Name", Routine|Variable|ClassRecord|TypeInfo, address)
// Use at namespace scope in a .cpp file.
#define TAVRIL_EXPORT(ordinal, name, kind, address)                              \
  [[gnu::used, gnu::section("tavril_exports"), gnu::aligned(8)]]                \
  static ::System::ExportEntry TAVRIL_EXPORT_CAT(tavrilExport_, __LINE__) = {  \
      (ordinal), ::System::ExportKind::kind, (name),                           \
      reinterpret_cast<const void*>(address)}
