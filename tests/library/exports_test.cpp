/*
 * Checks the runtime's export table. Its entries must have strictly increasing ordinals, no
 * ordinal may repeat, and each entry needs a non-empty name and a non-null address. Looking up an
 * entry's ordinal must return that same entry and its address, and ordinals that are not in the
 * table must resolve to null.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/exports.h"

namespace {

TEST(ExportTable, EveryEntryResolvesAndNoOrdinalRepeats) {
  std::size_t count = 0;
  const System::ExportEntry* table = System::ExportTable(&count);
  ASSERT_GT(count, 0u);
  std::uint32_t dups[16];
  std::size_t n = System::DuplicateOrdinals(dups, 16);
  // The loop also stops at 16, so a larger duplicate count cannot read past the end of dups.
  for (std::size_t i = 0; i < n && i < 16; ++i) ADD_FAILURE() << "ordinal used twice: " << dups[i];
  EXPECT_EQ(n, 0u);
  for (std::size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(table[i].name);
    EXPECT_NE(table[i].address, nullptr);
    EXPECT_GT(std::strlen(table[i].name), 0u);
    if (i > 0) {
      EXPECT_LT(table[i - 1].ordinal, table[i].ordinal);
    }
    EXPECT_EQ(System::FindExportByOrdinal(table[i].ordinal), &table[i]);
    EXPECT_EQ(System::QueryExportAddress(table[i].ordinal), table[i].address);
  }
}

TEST(ExportTable, UnknownOrdinalResolvesToNothing) {
  EXPECT_EQ(System::FindExportByOrdinal(0), nullptr);
  EXPECT_EQ(System::QueryExportAddress(0xFFFFFFFFu), nullptr);
}

}  // namespace
