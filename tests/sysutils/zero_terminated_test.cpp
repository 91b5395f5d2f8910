/*
 * Checks the zero-terminated string helpers against literals and fixed buffers. Buffers are
 * pre-filled with '#' so that each test can see exactly which bytes a routine writes. Heap buffers
 * are checked through the size recorded just before the returned pointer. The heap byte count must
 * return to its starting value after every allocation is disposed. The last test reads a raised
 * exception through CatchAny.
 */
#include "sysutils/zero_terminated.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "exception_test_support.h"
#include "heap_balance.h"

namespace {

using namespace SysUtils;

TEST(ZeroTerminated, LengthEndAndCopies) {
  char buffer[32] = "hello";
  EXPECT_EQ(ZLength(buffer), 5u);
  EXPECT_EQ(ZLength(""), 0u);
  EXPECT_EQ(ZEnd(buffer), buffer + 5);

  char d[32];
  std::memset(d, '#', sizeof d);
  EXPECT_EQ(ZCopy(d, "abc"), d);
  EXPECT_STREQ(d, "abc");
  EXPECT_EQ(ZCopyEnd(d, "xy"), d + 2);
  EXPECT_STREQ(d, "xy");

  std::memset(d, '#', sizeof d);
  // The limit counts characters, and the terminator goes after them: "abc" fills d[0..2], '\0'
  // lands at d[3], and d[4] keeps its '#'.
  ZCopyLimited(d, "abcdef", 3);
  EXPECT_STREQ(d, "abc");
  EXPECT_EQ(d[4], '#');
  ZCopyLimited(d, "ab", 10);
  EXPECT_STREQ(d, "ab");
  ZCopyLimited(d, "ab", 0);
  EXPECT_STREQ(d, "");

  const System::ShortString<255> s("short");
  std::memset(d, '#', sizeof d);
  EXPECT_EQ(ZFromShort(d, s.Raw()), d);
  EXPECT_STREQ(d, "short");
  ZFromShortLimited(d, s.Raw(), 2);
  EXPECT_STREQ(d, "sh");
  // Conversion to a ShortString truncates, so the 300-character input keeps only its first 255
  // characters.
  EXPECT_EQ(ZToShort("abc").View(), "abc");
  const std::string long300(300, 'z');
  EXPECT_EQ(ZToShort(long300.c_str()).View(), std::string(255, 'z'));
}

TEST(ZeroTerminated, MoveHandlesOverlapInBothDirections) {
  char a[] = "0123456789";
  // The destination lies after the source, so "01234" must be copied from the back to land intact
  // at index 2. The result is "01" + "01234" + "789".
  ZMove(a + 2, a, 5);
  EXPECT_STREQ(a, "0101234789");
  char b[] = "0123456789";
  ZMove(b, b + 2, 5);
  EXPECT_STREQ(b, "2345656789");
}

TEST(ZeroTerminated, Appends) {
  char d[16] = "ab";
  EXPECT_EQ(ZAppend(d, "cd"), d);
  EXPECT_STREQ(d, "abcd");
  // The maximum is the total length, not the number of characters added: "abcd" has 4, so only
  // "ef" fits within 6.
  ZAppendLimited(d, "efgh", 6);
  EXPECT_STREQ(d, "abcdef");
  ZAppendLimited(d, "xyz", 6);  // already full
  EXPECT_STREQ(d, "abcdef");
  ZAppendLimited(d, "xyz", 3);  // already beyond the maximum: unchanged
  EXPECT_STREQ(d, "abcdef");
}

TEST(ZeroTerminated, Comparisons) {
  struct Case {
    const char* a;
    const char* b;
    std::uint32_t maximum;
    int exact, folded, limited, limitedFolded;
  };
  // Each result is the difference of the first unequal bytes, read as unsigned. The folded
  // variants compare upper-cased letters, so '[' against 'a' gives '[' - 'A'. 0xFF is not folded.
  const Case cases[] = {
      {"abc", "abd", 2, 'c' - 'd', 'C' - 'D', 0, 0},
      {"abc", "ab", 10, 'c', 'C', 'c', 'C'},  // the terminator takes part
      {"abc", "ABC", 3, 'a' - 'A', 0, 'a' - 'A', 0},
      {"", "", 5, 0, 0, 0, 0},
      {"\xFF", "a", 1, 0xFF - 'a', 0xFF - 'A', 0xFF - 'a', 0xFF - 'A'},
      {"x", "y", 0, 'x' - 'y', 'X' - 'Y', 0, 0},  // maximum 0 gives 0
      {"[", "a", 1, '[' - 'a', '[' - 'A', '[' - 'a', '[' - 'A'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZCompare(c.a, c.b), c.exact) << c.a << " " << c.b;
    EXPECT_EQ(ZCompareIgnoreCase(c.a, c.b), c.folded) << c.a << " " << c.b;
    EXPECT_EQ(ZCompareLimited(c.a, c.b, c.maximum), c.limited) << c.a << " " << c.b;
    EXPECT_EQ(ZCompareLimitedIgnoreCase(c.a, c.b, c.maximum), c.limitedFolded) << c.a << " " << c.b;
  }
}

TEST(ZeroTerminated, Searches) {
  const char* a = "abcabc";
  EXPECT_EQ(ZFindChar(a, 'b'), a + 1);
  // Searching for '\0' finds the terminator itself rather than failing.
  EXPECT_EQ(ZFindChar(a, '\0'), a + 6);
  EXPECT_EQ(ZFindChar(a, 'z'), nullptr);
  EXPECT_EQ(ZFindCharLast(a, 'b'), a + 4);
  EXPECT_EQ(ZFindCharLast(a, 'z'), nullptr);
  EXPECT_EQ(ZFindText(a, "ca"), a + 2);
  // An empty search text yields nullptr, not the start of the string.
  EXPECT_EQ(ZFindText("abc", ""), nullptr);
  EXPECT_EQ(ZFindText("ab", "abc"), nullptr);
  EXPECT_EQ(ZFindText(a, "cb"), nullptr);

  char mixed[] = "aZ\x82-9";
  EXPECT_EQ(ZUpper(mixed), mixed);
  // Only ASCII letters change case; 0x82, '-' and '9' pass through unchanged.
  EXPECT_STREQ(mixed, "AZ\x82-9");
  EXPECT_EQ(ZLower(mixed), mixed);
  EXPECT_STREQ(mixed, "az\x82-9");
}

TEST(ZeroTerminated, BuffersKnowTheirSize) {
  const std::int64_t before = SysUtilsTest::HeapBytesInUse();
  char* buffer = ZAllocate(10);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(ZBufferSize(buffer), 10u);
  std::uint32_t recorded;
  std::memcpy(&recorded, buffer - 4, 4);
  // The 4-byte header before the buffer holds the requested size plus the header: 10 + 4 = 14.
  // ZBufferSize reports 10.
  EXPECT_EQ(recorded, 14u);
  EXPECT_EQ(SysUtilsTest::HeapBytesInUse() - before, 16);
  ZDispose(buffer);
  ZDispose(nullptr);
  EXPECT_EQ(SysUtilsTest::HeapBytesInUse(), before);

  char* copy = ZDuplicate("copy me");
  EXPECT_STREQ(copy, "copy me");
  // The buffer is sized to the text plus its terminator: 7 + 1 = 8.
  EXPECT_EQ(ZBufferSize(copy), 8u);
  ZDispose(copy);
  EXPECT_EQ(ZDuplicate(nullptr), nullptr);
  const System::ShortString<255> s("from short");
  copy = ZDuplicateShort(s.Raw());
  EXPECT_STREQ(copy, "from short");
  EXPECT_EQ(ZBufferSize(copy), 11u);
  ZDispose(copy);
  EXPECT_EQ(ZDuplicateShort(System::ShortString<255>().Raw()), nullptr);
  EXPECT_EQ(SysUtilsTest::HeapBytesInUse(), before);
}

TEST(ZeroTerminated, SizeThatOverflowsTheHeaderIsOutOfMemory) {
  // Out of memory instead of a wrapped, tiny block.
  const SysUtilsTest::Caught caught = SysUtilsTest::CatchAny([] { ZAllocate(0xFFFFFFFEu); });
  EXPECT_TRUE(caught.raised);
  EXPECT_EQ(caught.className, "EOutOfMemory");
}

}  // namespace
