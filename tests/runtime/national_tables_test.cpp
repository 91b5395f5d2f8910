/*
 * Checks the case map and collation that the runtime reports for code page 437. DosMapCase must
 * upper-case exactly the 26 ASCII letters and ten accented pairs, and must map only the requested
 * number of bytes. DosQueryCollate must give each byte its own value as weight and write at most
 * 256 bytes. In both calls only code page 0 or 437 is accepted.
 */
#include "runtime/platform/national_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "runtime/platform/codepage.h"

namespace {

using System::Platform::Cp437ToUnicode;
using System::Platform::DosMapCase;
using System::Platform::DosQueryCollate;

TEST(NationalTables, CaseMapOfCodePage437) {
  char all[256];
  for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
  // Maps all 256 byte values in place, so all[i] afterwards holds the capital of byte i.
  ASSERT_EQ(DosMapCase(0, 0, 256, all), 0u);
  // The small letters whose capitals exist in the code page.
  const std::pair<int, int> pairs[] = {{0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F}, {0x87, 0x80},
                                       {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}, {0xE5, 0xE4}, {0xED, 0xE8}};
  int mapped = 0;
  for (int i = 0; i < 256; ++i) {
    const unsigned char upper = static_cast<unsigned char>(all[i]);
    if (upper != i) ++mapped;
    if (i >= 'a' && i <= 'z') {
      EXPECT_EQ(upper, i - 0x20);
      continue;
    }
    bool listed = false;
    for (auto [small, capital] : pairs)
      if (small == i) {
        EXPECT_EQ(upper, capital) << std::hex << i;
        // The pair is the same letter in both cases.
        EXPECT_EQ(Cp437ToUnicode(static_cast<unsigned char>(small)) - 0x20,
                  Cp437ToUnicode(static_cast<unsigned char>(capital)));
        listed = true;
      }
    if (!listed) {
      EXPECT_EQ(upper, i) << std::hex << i;  // "â", "ß", "µ", capitals, symbols: unchanged
    }
  }
  // 26 ASCII letters plus the ten listed pairs, so a change to any other byte shows up in this
  // count.
  EXPECT_EQ(mapped, 26 + 10);

  char text[] = "abc\x82\x83xyz";
  ASSERT_EQ(DosMapCase(1, 437, 5, text), 0u);
  EXPECT_STREQ(text, "ABC\x90\x83xyz");  // only the first five bytes
  // Code page 850 is refused with the code 87 rather than 0.
  EXPECT_EQ(DosMapCase(0, 850, 5, text), 87u);
}

TEST(NationalTables, CollationWeightsAreTheByteValues) {
  unsigned char table[300];
  std::memset(table, 0xEE, sizeof table);
  std::uint32_t filled = 0;
  ASSERT_EQ(DosQueryCollate(300, 0, 0, table, &filled), 0u);
  EXPECT_EQ(filled, 256u);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(table[i], i);
  // Only 256 weights are written into the 300-byte buffer: the byte after them keeps its fill
  // value.
  EXPECT_EQ(table[256], 0xEE);
  ASSERT_EQ(DosQueryCollate(10, 0, 437, table, &filled), 0u);
  EXPECT_EQ(filled, 10u);
  // Code page 1252 is refused with 87, just as DosMapCase refuses 850.
  EXPECT_EQ(DosQueryCollate(10, 0, 1252, table, &filled), 87u);
}

}  // namespace
