/*
 * Tests conversions between 32-bit integers and text. IntegerToShort and IntegerToChars write a
 * value right-justified within a width, into a short string or a terminated char buffer, never
 * longer than a maximum. ShortToInteger and CharsToInteger parse decimal or $-prefixed hexadecimal
 * and report a 1-based error position, and ParseInteger reports where the digits stopped. Each
 * table row goes through both forms, which must agree.
 */
#include "runtime/integer_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

using System::ShortString;

std::string ToShort(std::int32_t value, std::int32_t width, std::int32_t maximum) {
  ShortString<255> s;
  System::IntegerToShort(value, width, s.Raw(), maximum);
  return std::string(s.View());
}

// The buffer is pre-filled with '#', so the byte after the terminator shows whether the call wrote
// beyond it.
std::string ToChars(std::int32_t value, std::int32_t width, std::int32_t maximum) {
  char buffer[64];
  std::memset(buffer, '#', sizeof buffer);
  System::IntegerToChars(value, width, buffer, maximum);
  std::size_t n = std::strlen(buffer);
  EXPECT_EQ(buffer[n + 1], '#') << "wrote past the terminator";
  return std::string(buffer, n);
}

// Width 8 with maximum 6 gives one space and five digits. With maximum 2, -99 keeps its first two
// characters, so a cut drops the rightmost ones.
TEST(IntegerToShort, RightJustifiedWithinWidthAndMaximum) {
  struct Case {
    std::int32_t value, width, maximum;
    const char* text;
  } const cases[] = {
      {0, 0, 255, "0"},
      {42, 5, 255, "   42"},
      {-7, 0, 255, "-7"},
      {-7, -3, 255, "-7"},
      {2147483647, 0, 255, "2147483647"},
      {-2147483647 - 1, 12, 255, " -2147483648"},
      {12345, 3, 255, "12345"},  // the width never cuts
      {12345, 0, 3, "123"},      // the maximum does
      {12345, 8, 6, " 12345"},   // padding stops at the maximum
      {-99, 10, 2, "-9"},
      {5, 4, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ToShort(c.value, c.width, c.maximum), c.text);
    EXPECT_EQ(ToChars(c.value, c.width, c.maximum), c.text);
  }
  EXPECT_EQ(ToShort(1, 1000, 1000).size(), 255u);  // a short string holds 255 at most
}

TEST(IntegerToShort, NeverWritesBeyondTheMaximum) {
  struct {
    ShortString<3> s;
    // guard lies after s, so any byte written past the three-character room changes its 0xA5
    // pattern.
    unsigned char guard[8];
  } bounded{};
  std::memset(bounded.guard, 0xA5, sizeof bounded.guard);
  System::IntegerToShort(-2147483647 - 1, 20, bounded.s.Raw(), 3);
  EXPECT_EQ(bounded.s.View(), "-21");  // padding only fills what the text leaves free
  for (unsigned char g : bounded.guard) EXPECT_EQ(g, 0xA5);
}

// position counts from 1: "12 " fails at 3, the space, and "   " fails at 4, one past the end. A
// failed parse returns 0.
struct ParseCase {
  const char* text;
  std::int32_t value;
  std::int32_t position;  // 0: success
};

TEST(ShortToInteger, ValuesAndErrorPositions) {
  // -2147483648 is refused in decimal at position 11, yet $80000000 gives that same value, because
  // hexadecimal is read as a 32-bit pattern.
  const ParseCase cases[] = {
      {" 12", 12, 0},
      {"12 ", 0, 3},
      {"", 0, 1},
      {"   ", 0, 4},
      {"-0", 0, 0},
      {"+17", 17, 0},
      {"007", 7, 0},
      {"2147483647", 2147483647, 0},
      {"-2147483647", -2147483647, 0},
      {"2147483648", 0, 10},   // the digit that goes beyond fails
      {"-2147483648", 0, 11},  // the magnitude limit holds for negatives too
      {"99999999999", 0, 10},
      {"$7FFFFFFF", 2147483647, 0},
      {"$FFFFFFFF", -1, 0},  // the 32-bit pattern
      {"$80000000", -2147483647 - 1, 0},
      {"-$1", -1, 0},
      {"$00000000Ab", 171, 0},  // leading zeros are not significant
      {"$100000000", 0, 10},    // a 33rd significant bit fails
      {"$", 0, 2},
      {"-", 0, 2},
      {"+$", 0, 3},
      {"$G", 0, 2},
      {"12a", 0, 3},
      {"1 2", 0, 2},
      {"--1", 0, 2},
      {"\t1", 0, 1},  // only spaces are skipped
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    ShortString<255> s(c.text);
    // position starts at -1, so each parse must write it, success included.
    std::int32_t position = -1;
    EXPECT_EQ(System::ShortToInteger(s.Raw(), &position), c.value);
    EXPECT_EQ(position, c.position);
    position = -1;
    EXPECT_EQ(System::CharsToInteger(c.text, &position), c.value);
    EXPECT_EQ(position, c.position);
  }
}

TEST(ParseInteger, StopsWhereTheDigitsEnd) {
  std::size_t stop = 99;
  std::int32_t value = 0;
  // stop is the 0-based index just past the last digit: "-45xyz" stops at 3, and "$1fz" takes the
  // lowercase f to make 31 and stops at z.
  EXPECT_TRUE(System::ParseInteger("-45xyz", 6, &stop, &value));
  EXPECT_EQ(value, -45);
  EXPECT_EQ(stop, 3u);
  EXPECT_TRUE(System::ParseInteger("$1fz", 4, &stop, &value));
  EXPECT_EQ(value, 31);
  EXPECT_EQ(stop, 3u);
  EXPECT_TRUE(System::ParseInteger("123", 2, &stop, &value));  // the count bounds the text
  EXPECT_EQ(value, 12);
  // Empty text fails and stops at 0.
  EXPECT_FALSE(System::ParseInteger("", 0, &stop, &value));
  EXPECT_EQ(stop, 0u);
}

TEST(IntegerText, EveryValueRoundTrips) {
  std::mt19937 rng(7);
  std::int32_t extremes[] = {0, 1, -1, 9, 10, -10, 2147483647, -2147483647, 99999, -100000};
  for (int i = 0; i < 100000; ++i) {
    // An arithmetic right shift by 0 to 30 spreads the random values over every digit count, from
    // ten digits down to 0 and -1.
    std::int32_t v = i < 10 ? extremes[i] : static_cast<std::int32_t>(rng()) >> (rng() % 31);
    ShortString<255> s;
    System::IntegerToShort(v, 0, s.Raw(), 255);
    // std::to_string is the reference for plain decimal with width 0 and no cut.
    ASSERT_EQ(s.View(), std::to_string(v));
    std::int32_t position = -1;
    ASSERT_EQ(System::ShortToInteger(s.Raw(), &position), v);
    ASSERT_EQ(position, 0);
  }
}

}  // namespace
