/*
 * Exercises the short-string routines: case conversion through ASCII and national tables, four
 * ways of comparing, trimming, quoting, line-break normalising, identifier checks, bounded
 * appending, and zeroed block allocation. Results are ShortStrings capped at 255 characters, so
 * several cases push past that limit to show the cut. The national tables come from TheCaseTables,
 * which must yield one shared instance even when several threads call it first at the same time.
 * Heap balance checks show that the block routines give back what they take.
 */
#include "sysutils/string_routines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "heap_balance.h"
#include "sysutils/case_tables.h"

namespace {

using namespace SysUtils;
using Short = System::ShortString<255>;

std::string Str(const Short& s) { return std::string(s.View()); }

TEST(StringRoutines, CaseConversion) {
  // ASCII conversion changes only A-Z and a-z. The national tables also map high bytes: upper case
  // turns 0x82 into 0x90 and 0xE5 into 0xE4, lower case turns 0x90 into 0x82, and 0x83 stays
  // unchanged in both.
  const Short mixed("aZ\x82\x90\x83\xE5!");  // a Z é É â σ !
  EXPECT_EQ(Str(UpperCaseAscii(mixed.Raw())), "AZ\x82\x90\x83\xE5!");
  EXPECT_EQ(Str(LowerCaseAscii(mixed.Raw())), "az\x82\x90\x83\xE5!");
  EXPECT_EQ(Str(UpperCaseNational(mixed.Raw())), "AZ\x90\x90\x83\xE4!");
  EXPECT_EQ(Str(LowerCaseNational(mixed.Raw())), "az\x82\x82\x83\xE5!");
  const Short empty;
  EXPECT_EQ(UpperCaseNational(empty.Raw()).Length(), 0);
  // All 255 characters go through.
  Short full(std::string(255, 'q'));
  EXPECT_EQ(Str(UpperCaseAscii(full.Raw())), std::string(255, 'Q'));
}

TEST(StringRoutines, NationalLowerTableInvertsTheUpperTable) {
  const CaseTables& t = TheCaseTables();
  for (int c = 0; c < 256; ++c) {
    const unsigned char u = t.nationalUpper[c];
    // Several bytes can share one upper form, so for each such form the lower table must point
    // back to the highest other byte that maps to it.
    if (u != c) {
      // The highest small letter that maps to u is u's lower case.
      int highest = -1;
      for (int i = 0; i < 256; ++i)
        if (t.nationalUpper[i] == u && i != u) highest = i;
      EXPECT_EQ(t.nationalLower[u], highest);
    }
  }
}

TEST(StringRoutines, CaseTablesAreBuiltOnceUnderConcurrentFirstUse) {
  // Eight threads record the address each one sees; every address must equal the first.
  std::vector<const CaseTables*> seen(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&seen, i] { seen[static_cast<std::size_t>(i)] = &TheCaseTables(); });
  for (auto& th : threads) th.join();
  for (const CaseTables* p : seen) EXPECT_EQ(p, seen[0]);
}

TEST(StringRoutines, Comparisons) {
  struct Case {
    const char* a;
    const char* b;
    int ordinal, ignoreCase, national, nationalIgnoreCase;
  };
  // Results are the byte difference at the first mismatch, and a proper prefix gives -1 against
  // the longer string. Case-insensitive comparisons fold to upper case, as "[" against "a" giving
  // '[' - 'A' shows.
  const Case cases[] = {
      {"abc", "ABD", 'a' - 'A', 'C' - 'D', 'a' - 'A', 'C' - 'D'},
      {"ab", "abc", -1, -1, -1, -1},
      {"abc", "ab", 1, 1, 1, 1},
      {"", "", 0, 0, 0, 0},
      {"Abc", "abc", 'A' - 'a', 0, 'A' - 'a', 0},
      {"\x82", "\x90", 0x82 - 0x90, 0x82 - 0x90, 0x82 - 0x90, 0},  // é, É: only national folding
      {"\xFF", "a", 0xFF - 'a', 0xFF - 'A', 0xFF - 'a', 0xFF - 'A'},  // unsigned bytes
      {"[", "a", '[' - 'a', '[' - 'A', '[' - 'a', '[' - 'A'},
  };
  for (const Case& c : cases) {
    const Short a(c.a), b(c.b);
    EXPECT_EQ(CompareOrdinal(a.Raw(), b.Raw()), c.ordinal) << c.a << " " << c.b;
    EXPECT_EQ(CompareIgnoreCase(a.Raw(), b.Raw()), c.ignoreCase) << c.a << " " << c.b;
    EXPECT_EQ(CompareNational(a.Raw(), b.Raw()), c.national) << c.a << " " << c.b;
    EXPECT_EQ(CompareNationalIgnoreCase(a.Raw(), b.Raw()), c.nationalIgnoreCase) << c.a << " " << c.b;
  }
}

TEST(StringRoutines, TrimQuoteLineBreaksIdentifiers) {
  // Bytes up to space, including tab, CR, LF, 0x01 and NUL, count as blanks, while 0x7F is kept.
  const Short blanks(" \t\r\n\x01 ");
  EXPECT_EQ(Trim(blanks.Raw()).Length(), 0);
  EXPECT_EQ(TrimStart(blanks.Raw()).Length(), 0);
  EXPECT_EQ(TrimEnd(blanks.Raw()).Length(), 0);
  const Short padded(std::string_view("\t a b\x7F \x00", 8));
  EXPECT_EQ(Str(Trim(padded.Raw())), "a b\x7F");
  EXPECT_EQ(Str(TrimStart(padded.Raw())), std::string("a b\x7F \x00", 6));
  EXPECT_EQ(Str(TrimEnd(padded.Raw())), "\t a b\x7F");

  EXPECT_EQ(Str(QuoteText(Short("it's").Raw())), "'it''s'");
  EXPECT_EQ(Str(QuoteText(Short("").Raw())), "''");
  // Each apostrophe is doubled and the result is wrapped in quotes, so two apostrophes become six.
  EXPECT_EQ(Str(QuoteText(Short("''").Raw())), "''''''");
  const Short apostrophes(std::string(200, '\''));
  const Short quoted = QuoteText(apostrophes.Raw());
  // 200 apostrophes double to 400 and gain two quotes, so the result is cut to 255.
  EXPECT_EQ(Str(quoted), std::string(255, '\''));  // cut at 255

  EXPECT_EQ(Str(NormalizeLineBreaks(Short("a\rb\nc").Raw())), "a\r\nb\r\nc");
  // Lone CR and lone LF each become CR LF, and CR LF stays one break, but LF followed by CR counts
  // as two breaks.
  EXPECT_EQ(Str(NormalizeLineBreaks(Short("a\r\nb\n\rc\r").Raw())), "a\r\nb\r\n\r\nc\r\n");
  // 200 LFs would become 400 characters, so the result is cut to 255.
  EXPECT_EQ(Str(NormalizeLineBreaks(Short(std::string(200, '\n')).Raw())).size(), 255u);

  struct IdentifierCase {
    const char* text;
    bool expected;
  };
  const IdentifierCase identifiers[] = {{"_a1", true}, {"1a", false}, {"", false}, {"A", true}, {"_", true},
                                        {"a b", false}, {"a-b", false}, {"\x82", false}, {"Zz9_", true}};
  // An identifier starts with a letter or underscore and goes on with letters, digits or
  // underscores; a high byte such as 0x82 does not count as a letter.
  for (const auto& c : identifiers) EXPECT_EQ(IsIdentifier(Short(c.text).Raw()), c.expected) << c.text;
}

TEST(StringRoutines, AppendLimited) {
  System::ShortString<10> destination("abc");
  const Short source("defghijk");
  // The limit is the destination's total length: 3 characters plus 3 appended reach 6. A limit at
  // or below the current length appends nothing.
  AppendLimited(source.Raw(), 6, destination.Raw());
  EXPECT_EQ(destination.View(), "abcdef");
  AppendLimited(source.Raw(), 6, destination.Raw());  // already at the maximum
  EXPECT_EQ(destination.View(), "abcdef");
  AppendLimited(source.Raw(), 3, destination.Raw());  // already beyond it
  EXPECT_EQ(destination.View(), "abcdef");
  // With limit 10, the capacity of ShortString<10>, only 4 of the 8 source characters fit.
  AppendLimited(source.Raw(), 10, destination.Raw());
  EXPECT_EQ(destination.View(), "abcdefdefg");
  Short self("xy");
  // Appending a string to itself uses its length from before the append, so the result is "xyxy"
  // and not a longer repeat.
  AppendLimited(self.Raw(), 255, self.Raw());
  EXPECT_EQ(Str(self), "xyxy");
}

TEST(StringRoutines, ZeroedAndReallocatedBlocks) {
  const std::int64_t before = SysUtilsTest::HeapBytesInUse();
  unsigned char* block = static_cast<unsigned char*>(AllocateZeroed(20));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 20; ++i) ASSERT_EQ(block[i], 0);
  std::memset(block, 7, 20);
  // Growing keeps the old 20 bytes and zeroes the 20 new ones.
  block = static_cast<unsigned char*>(ReallocateBlock(block, 20, 40));
  for (int i = 0; i < 20; ++i) ASSERT_EQ(block[i], 7);
  for (int i = 20; i < 40; ++i) ASSERT_EQ(block[i], 0);
  block = static_cast<unsigned char*>(ReallocateBlock(block, 40, 5));
  for (int i = 0; i < 5; ++i) ASSERT_EQ(block[i], 7);
  // A new size of 0 releases the block and returns null; the balance check confirms that nothing
  // stays allocated.
  EXPECT_EQ(ReallocateBlock(block, 5, 0), nullptr);
  EXPECT_EQ(SysUtilsTest::HeapBytesInUse(), before);
  // From nothing: old size 0 reads and releases nothing.
  block = static_cast<unsigned char*>(ReallocateBlock(nullptr, 0, 8));
  for (int i = 0; i < 8; ++i) ASSERT_EQ(block[i], 0);
  ReallocateBlock(block, 8, 0);
  EXPECT_EQ(SysUtilsTest::HeapBytesInUse(), before);
}

}  // namespace
