/*
 * Tests the fixed-capacity string routines through each ShortString's Raw buffer. Table-driven
 * cases cover the index and count rules of copy, insert, delete and search, including negative
 * values and the 32-bit extremes. Other cases cover results cut at 255 characters, or at a smaller
 * maximum, and calls whose source and destination are the same string. Guard bytes placed after a
 * small ShortString show that no routine writes past the maximum it is given. Further checks cover
 * unsigned comparison, the assignment helpers and ASCII-only upper-casing.
 */
#include "runtime/short_string_ops.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using System::ShortString;
using S = ShortString<255>;

// Copies the contents into a std::string, so EXPECT_EQ compares text and prints it readably on a
// failure.
std::string Str(const S& s) { return std::string(s.View()); }

TEST(ShortCopy, IndexAndCountRules) {
  struct Case {
    const char* s;
    std::int32_t index, count;
    const char* result;
  } const cases[] = {
      {"ABC", 0, 2, "AB"},  // an index below 1 counts as 1
      {"ABC", -100, 1, "A"},
      {"ABC", 4, 1, ""},  // beyond the end
      {"ABC", 2, -1, ""},
      {"ABC", 2, 100, "BC"},  // ends at the string's end
      {"ABC", 3, 1, "C"},
      {"ABC", 1, 2147483647, "ABC"},
      {"", 1, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.s << " " << c.index << " " << c.count);
    // d starts as "junk", so an expected "" shows that ShortCopy overwrote the destination instead
    // of leaving it alone.
    S s(c.s), d("junk");
    System::ShortCopy(s.Raw(), c.index, c.count, d.Raw());
    EXPECT_EQ(Str(d), c.result);
  }
  S s("HELLO");  // destination = source
  // Source and destination are the same buffer; "ELL" shows that characters 2..4 were taken
  // correctly even though the result is written over them.
  System::ShortCopy(s.Raw(), 2, 3, s.Raw());
  EXPECT_EQ(Str(s), "ELL");
}

TEST(ShortInsert, IndexMaximumAndLimit) {
  struct Case {
    const char* source;
    const char* s;
    std::int32_t maximum, index;
    const char* result;
  } const cases[] = {
      {"XY", "ABC", 255, 9, "ABCXY"},  // beyond the end appends
      {"XY", "ABC", 4, 9, "ABCX"},
      {"XY", "ABC", 255, 1, "XYABC"},
      {"XY", "ABC", 255, -5, "XYABC"},
      {"XY", "ABC", 255, 2, "AXYBC"},
      {"XY", "ABC", 3, 2, "AXY"},
      {"", "ABC", 255, 2, "ABC"},
      {"XY", "", 255, 1, "XY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    S src(c.source), s(c.s);
    // source is inserted into s before position index and the result is cut to maximum; for
    // example "XY" into "ABC" at 2 gives "AXYBC", which a maximum of 3 cuts to "AXY".
    System::ShortInsert(src.Raw(), s.Raw(), c.maximum, c.index);
    EXPECT_EQ(Str(s), c.result);
  }
  // The result is cut at 255: the tail of s falls off first.
  S src(std::string(10, 'x')), s(std::string(250, 'a'));
  // 250 + 10 = 260 characters: the first 4 'a', then 10 'x', then 241 of the remaining 246 'a'
  // fit, so 5 characters of s's tail are dropped.
  System::ShortInsert(src.Raw(), s.Raw(), 255, 5);
  EXPECT_EQ(Str(s), std::string(4, 'a') + std::string(10, 'x') + std::string(241, 'a'));
  // Insert(s, s, 2) reads the source before it changes.
  S same("AB");
  // "A", then the whole "AB", then "B": the inserted text is the source as it was before s
  // changed.
  System::ShortInsert(same.Raw(), same.Raw(), 255, 2);
  EXPECT_EQ(Str(same), "AABB");
}

TEST(ShortInsert, NeverWritesBeyondTheMaximum) {
  struct {
    ShortString<4> s;
    // Lies right after a ShortString<4>, so a write past its 4 characters would show up here as a
    // byte other than 0xA5.
    unsigned char guard[16];
  } bounded{};
  std::memset(bounded.guard, 0xA5, sizeof bounded.guard);
  bounded.s.Assign("ABC");
  S src("0123456789");
  // Unbounded, the result would be "A0123456789BC"; a maximum of 4 keeps "A012".
  System::ShortInsert(src.Raw(), bounded.s.Raw(), 4, 2);
  EXPECT_EQ(bounded.s.View(), "A012");
  System::AssignShortTruncated(src.Raw(), bounded.s.Raw(), 4);
  EXPECT_EQ(bounded.s.View(), "0123");
  for (unsigned char g : bounded.guard) EXPECT_EQ(g, 0xA5);
}

TEST(ShortDelete, IndexAndCountRules) {
  struct Case {
    const char* s;
    std::int32_t index, count;
    const char* result;
  } const cases[] = {
      {"ABCDE", 2, 100, "A"},
      {"ABCDE", 2, 2, "ADE"},
      {"ABCDE", 1, 5, ""},
      {"ABCDE", 5, 1, "ABCD"},
      {"ABCDE", 6, 1, "ABCDE"},   // beyond the end: nothing
      {"ABCDE", 2, 0, "ABCDE"},
      {"ABCDE", 2, -3, "ABCDE"},
      {"ABCDE", 0, 2, "BCDE"},     // index 0: empty first part, rest from 0 + 2
      {"ABCDE", -5, 2, "ABCDE"},   // index + count below 1: the whole string
      {"ABCDE", 2147483647, 2147483647, "ABCDE"},
      {"ABCDE", -2147483647 - 1, 2147483647, "ABCDE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.s << " " << c.index << " " << c.count);
    S s(c.s);
    // The cases with 2147483647 and -2147483648 would overflow a 32-bit index + count; the
    // expected results need the string to stay whole in both.
    System::ShortDelete(s.Raw(), c.index, c.count);
    EXPECT_EQ(Str(s), c.result);
  }
}

TEST(ShortPos, FirstFullMatch) {
  struct Case {
    const char* sub;
    const char* s;
    std::int32_t index;
  } const cases[] = {
      {"", "ABC", 0},     {"BC", "ABCBC", 2}, {"ABCD", "ABC", 0}, {"C", "ABC", 3},
      {"ABC", "ABC", 1},  {"BD", "ABCBC", 0}, {"AAB", "AAAB", 2}, {"x", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sub << " in " << c.s);
    S sub(c.sub), s(c.s);
    // Results are 1-based and 0 means no match; an empty substring gives 0. "AAB" in "AAAB" gives
    // 2, so a failed partial match at 1 does not hide the match at 2.
    EXPECT_EQ(System::ShortPos(sub.Raw(), s.Raw()), c.index);
  }
  // Characters above 0x7F and a match at the very end of a full string.
  std::string text(253, 'a');
  // 253 + 2 = 255 characters, the full length, so 254 is the last position at which a
  // two-character match can start.
  text.append("\xC9\xFF");
  S sub("\xC9\xFF"), s(text);
  EXPECT_EQ(System::ShortPos(sub.Raw(), s.Raw()), 254);
}

TEST(ShortCompare, UnsignedBytesThenLength) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  } const cases[] = {
      {"ABC", "ABC", 0}, {"AB", "ABC", -1}, {"ABC", "AB", 1}, {"", "", 0},
      {"", "A", -1},     {"B", "AB", 1},    {"\x80", "\x7F", 1},  // bytes compare unsigned
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
    S a(c.a), b(c.b);
    int r = System::ShortCompare(a.Raw(), b.Raw());
    // Reduces any return value to -1, 0 or 1, so only the sign of ShortCompare is checked.
    EXPECT_EQ((r > 0) - (r < 0), c.order);
  }
}

TEST(ShortConcat, CutAt255) {
  S a(std::string(250, 'a')), b(std::string(10, 'b'));
  System::ShortConcat(a.Raw(), b.Raw());
  // 250 + 10 = 260 exceeds 255, so only 5 of the 'b' characters are kept.
  EXPECT_EQ(Str(a), std::string(250, 'a') + std::string(5, 'b'));
  S full(std::string(255, 'f'));
  System::ShortConcat(full.Raw(), b.Raw());
  EXPECT_EQ(Str(full), std::string(255, 'f'));
  S self("xyz");  // s := s + s
  // s := s + s must read the second operand at its old length 3 to give six characters.
  System::ShortConcat(self.Raw(), self.Raw());
  EXPECT_EQ(Str(self), "xyzxyz");
}

TEST(ShortAssignments, LengthsAndCopies) {
  S d("junk");
  S s("Hello");
  System::AssignShort(s.Raw(), d.Raw());
  EXPECT_EQ(Str(d), "Hello");
  System::AssignShortTruncated(s.Raw(), d.Raw(), 3);
  EXPECT_EQ(Str(d), "Hel");
  // A negative limit yields an empty string.
  System::AssignShortTruncated(s.Raw(), d.Raw(), -1);
  EXPECT_EQ(Str(d), "");
  System::CharToShort('Z', d.Raw());
  EXPECT_EQ(Str(d), "Z");
  const char chars[300] = "ABCDEF";
  System::CharsToShort(chars, d.Raw(), 4);
  EXPECT_EQ(Str(d), "ABCD");
  // chars holds "ABCDEF" followed by zeros; a length of 255 shows the NUL bytes are copied as
  // characters up to the 255 cap, not taken as an end.
  System::CharsToShort(chars, d.Raw(), 300);  // at most 255
  EXPECT_EQ(d.Length(), 255);
  System::MakeShort(d.Raw(), "xy", 2);
  EXPECT_EQ(Str(d), "xy");
  // With nullptr only the length changes: the first character still holds 'x' from the previous
  // call, so the result is "x".
  System::MakeShort(d.Raw(), nullptr, 1);  // length only
  EXPECT_EQ(Str(d), "x");
  System::MakeShort(d.Raw(), nullptr, -4);
  EXPECT_EQ(d.Length(), 0);
}

TEST(UpperCaseChar, OnlyAsciiLetters) {
  for (int c = 0; c < 256; ++c) {
    char in = static_cast<char>(c);
    char want = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : in;
    // Covers all 256 values: only 'a'..'z' move down by 32, and bytes above 0x7F, which are
    // negative as char, stay as they are.
    ASSERT_EQ(System::UpperCaseChar(in), want) << c;
  }
}

}  // namespace
