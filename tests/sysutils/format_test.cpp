/*
 * Tests the Format family. The cases cover directive parsing (argument index, width, precision,
 * star arguments, type letters in either case) and the integer, pointer, string, float and
 * currency conversions, including how they follow the national settings. Further tests cover
 * silent truncation at capacity, and the buffer, short-string and zero-terminated entry points.
 * Arguments travel as a FormatArgument array together with the index of its last element.
 * IntegerText and HexText are checked at the end.
 */
#include "sysutils/format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sysutils/float_digits.h"
#include "sysutils/integer_conversions.h"
#include "sysutils/national_settings.h"

namespace {

using namespace SysUtils;

// Copies the short-string result into a std::string so comparisons see plain text.
std::string Formatted(std::string_view format, std::initializer_list<FormatArgument> arguments) {
  System::ShortString<255> s = Format(format, arguments);
  return std::string(s.View());
}

class FormatTest : public ::testing::Test {
 protected:
  void SetUp() override { RestoreNationalDefaults(); }
  void TearDown() override { RestoreNationalDefaults(); }
};

// Float and currency arguments are passed by pointer, so these values live at namespace scope for
// as long as the case tables use them.
const long double kOne = 1.0L;
const long double kThird = 1.0L / 3;
const long double kNegative = -1234567.891L;
const long double kSmall = 0.00001234L;
const Currency kCurrency = -12345000;  // -1234.5
const System::ShortString<255> kShortAbc("abc");

// A vector lets each case carry any number of arguments, including none.
struct Case {
  const char* format;
  std::vector<FormatArgument> arguments;
  const char* expected;
};

TEST_F(FormatTest, Directives) {
  // An explicit index such as "1:" also moves the sequential position, so "%1:d %d" prints the
  // second and then the third argument. A star takes the next argument as the width or precision.
  // A directive cut off by the end of the format is dropped.
  const Case cases[] = {
      {"%5d|%-5d|%.3d", {IntegerArgument(42), IntegerArgument(42), IntegerArgument(-7)}, "   42|42   |-007"},
      {"%x %.8x %p", {IntegerArgument(255), IntegerArgument(255), PointerArgument(reinterpret_cast<void*>(0x1234))},
       "FF 000000FF 00001234"},
      {"%1:s %0:s", {ZeroTerminatedArgument("a"), ZeroTerminatedArgument("b")}, "b a"},
      {"%*d", {IntegerArgument(4), IntegerArgument(7)}, "   7"},
      {"%-*d|", {IntegerArgument(4), IntegerArgument(7)}, "7   |"},
      {"%.*d", {IntegerArgument(5), IntegerArgument(-42)}, "-00042"},
      {"100%", {}, "100"},
      {"%%", {}, "%"},
      {"a%%b%%", {}, "a%b%"},
      {"%d", {IntegerArgument(-2147483647 - 1)}, "-2147483648"},
      {"%u", {IntegerArgument(-1)}, "4294967295"},
      {"%X|%x", {IntegerArgument(-1), IntegerArgument(0xABC)}, "FFFFFFFF|ABC"},
      {"%.15d", {IntegerArgument(1)}, "000000000000001"},
      {"%.16d", {IntegerArgument(1)}, "1"},  // 16 or more pads nothing
      {"%.0d", {IntegerArgument(0)}, "0"},
      {"%D%U", {IntegerArgument(1), IntegerArgument(2)}, "12"},  // type letter in any case
      {"%s|%s|%s", {ShortStringArgument(kShortAbc.Raw()), ZeroTerminatedArgument("xyz"), CharArgument('c')},
       "abc|xyz|c"},
      {"%.2s|%.1s|%.0s|", {ShortStringArgument(kShortAbc.Raw()), ZeroTerminatedArgument("xyz"),
                           ZeroTerminatedArgument("xyz")},
       "ab|x||"},
      {"%.0s", {CharArgument('c')}, "c"},  // a character ignores the precision
      {"[%6s][%-6s]", {ZeroTerminatedArgument("ab"), ZeroTerminatedArgument("ab")}, "[    ab][ab    ]"},
      {"%2s", {ZeroTerminatedArgument("longer")}, "longer"},  // never shortened by the width
      {"%0:d %0:d %d", {IntegerArgument(1), IntegerArgument(2)}, "1 1 2"},
      {"%1:d %d", {IntegerArgument(1), IntegerArgument(2), IntegerArgument(3)}, "2 3"},
      {"%1:-4d|", {IntegerArgument(1), IntegerArgument(2)}, "2   |"},
      {"%*:d", {IntegerArgument(1), IntegerArgument(9)}, "9"},  // the star argument is consumed first
      {"%*d", {ZeroTerminatedArgument("x"), IntegerArgument(7)}, "7"},  // non-integer star: 0
      {"%*d|", {IntegerArgument(-5), IntegerArgument(7)}, "7|"},  // negative width: no padding
      {"%.*d", {IntegerArgument(-1), IntegerArgument(7)}, "7"},   // negative precision: none
      {"%d", {IntegerArgument(1), IntegerArgument(2)}, "1"},      // arguments left over are ignored
      {"%p", {PointerArgument(nullptr)}, "00000000"},
      {"%p", {PointerArgument(reinterpret_cast<void*>(0x12345678ABull))}, "00000012345678AB"},
      {"%e", {ExtendedArgument(&kOne)}, "1.00000000000000E+000"},
      {"%g", {ExtendedArgument(&kThird)}, "0.333333333333333"},
      {"%.3e", {ExtendedArgument(&kNegative)}, "-1.23E+006"},
      {"%.19e", {ExtendedArgument(&kOne)}, "1.00000000000000E+000"},  // precision above 18: 15
      {"%f|%.0f|%.4f", {ExtendedArgument(&kOne), ExtendedArgument(&kThird), ExtendedArgument(&kThird)},
       "1.00|0|0.3333"},
      {"%n", {ExtendedArgument(&kNegative)}, "-1,234,567.89"},
      {"%.1n", {ExtendedArgument(&kNegative)}, "-1,234,567.9"},
      {"%g", {ExtendedArgument(&kSmall)}, "1.234E-5"},
      // Negative amounts take their sign from the layout; currency digits
      // round half to even.
      {"%m", {CurrencyArgument(&kCurrency)}, "(1,234.50)"},
      {"%.0m|%f", {CurrencyArgument(&kCurrency), CurrencyArgument(&kCurrency)}, "(1,234)|-1234.50"},
      {"%12.1f|%-8.1f|", {ExtendedArgument(&kThird), ExtendedArgument(&kThird)}, "         0.3|0.3     |"},
      {"%5", {IntegerArgument(1)}, ""},  // cut short by the end: dropped
      {"ab%", {}, "ab"},
      {"ab%1:", {}, "ab"},
      {"ab%.", {}, "ab"},
  };
  for (const Case& c : cases) {
    // The count passed is the index of the last argument, so an empty list gives -1.
    System::ShortString<255> s =
        Format(c.format, c.arguments.data(), static_cast<std::int32_t>(c.arguments.size()) - 1);
    EXPECT_EQ(s.View(), c.expected) << c.format;
  }
}

TEST_F(FormatTest, NilStringsAreEmpty) {
  // A null string pointer formats as empty text but still takes width padding: "%3s" gives three
  // spaces.
  EXPECT_EQ(Formatted("[%s|%3s|%s]", {ShortStringArgument(nullptr), ZeroTerminatedArgument(nullptr),
                               ShortStringArgument(kShortAbc.Raw())}),
            "[|   |abc]");
}

TEST_F(FormatTest, CurrencyDirectiveFollowsTheNationalSettings) {
  CurrencySymbol.Assign("DM");
  // Placement 3 is amount, space, symbol; negative placement 8 is "-1.50 $". CurrencyDigits
  // supplies the decimals for %m when no precision is given, and %.1m overrides it.
  CurrencyPlacement = 3;
  NegativeCurrencyPlacement = 8;
  ThousandsChar = '.';
  DecimalChar = ',';
  CurrencyDigits = 3;
  const Currency positive = 12345678900;  // 1234567.89
  EXPECT_EQ(Formatted("%m|%m|%.1m", {CurrencyArgument(&positive), CurrencyArgument(&kCurrency),
                               CurrencyArgument(&positive)}),
            "1.234.567,890 DM|-1.234,500 DM|1.234.567,9 DM");
}

// Results stop at 255 characters. With %300d the left padding fills the whole capacity, so the
// digit itself is cut; %-300d keeps the digit and cuts the padding.
TEST_F(FormatTest, ResultIsCutAtTheMaximumWithoutError) {
  const std::string long300(300, 'x');
  EXPECT_EQ(Formatted("%s", {ZeroTerminatedArgument(long300.c_str())}), std::string(255, 'x'));
  EXPECT_EQ(Formatted("%300d", {IntegerArgument(5)}), std::string(255, ' '));
  EXPECT_EQ(Formatted("%-300d", {IntegerArgument(5)}), "5" + std::string(254, ' '));
  // A width that overflows any 32-bit count saturates; the capacity still cuts.
  EXPECT_EQ(Formatted("%99999999999999d", {IntegerArgument(5)}).size(), 255u);
  // A saturated precision is at least 16, which pads nothing, matching the %.16d case.
  EXPECT_EQ(Formatted("%.99999999999999d", {IntegerArgument(5)}), "5");
}

TEST_F(FormatTest, BufferFormNeverWritesBeyondItsCapacity) {
  const FormatArgument arguments[] = {ZeroTerminatedArgument("abcdef"), IntegerArgument(-123)};
  const char* format = "%s=%6d!";
  // For each capacity from 0 to 16, the length is min(capacity, 14), and the '#' bytes past it
  // show that nothing, not even a terminator, is written beyond the text.
  for (std::int32_t capacity = 0; capacity <= 16; ++capacity) {
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    std::int32_t n = FormatToBuffer(buffer, capacity, format, static_cast<std::int32_t>(std::strlen(format)),
                                    arguments, 1);
    const std::string full = "abcdef=  -123!";
    EXPECT_EQ(n, std::min<std::int32_t>(capacity, static_cast<std::int32_t>(full.size())));
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), full.substr(0, static_cast<std::size_t>(n)));
    for (std::size_t i = static_cast<std::size_t>(n); i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#');
  }
}

TEST_F(FormatTest, ShortStringAndZeroTerminatedForms) {
  const FormatArgument arguments[] = {IntegerArgument(42), ZeroTerminatedArgument("x")};
  System::ShortString<255> format("%d-%s");
  System::ShortString<255> into("old");
  // A capacity of 3 cuts "42-x" to "42-" and replaces the old content.
  FormatInto(into.Raw(), 3, format.Raw(), arguments, 1);
  EXPECT_EQ(into.View(), "42-");
  // The destination may be the format itself.
  FormatInto(format.Raw(), 255, format.Raw(), arguments, 1);
  EXPECT_EQ(format.View(), "42-x");
  EXPECT_EQ(Format(System::ShortString<255>("<%d>").Raw(), arguments, 0).View(), "<42>");

  char buffer[16];
  std::memset(buffer, '#', sizeof buffer);
  // The zero-terminated form returns its destination and ends the text with a zero byte.
  EXPECT_EQ(FormatZeroTerminated(buffer, "%d:%s", arguments, 1), buffer);
  EXPECT_STREQ(buffer, "42:x");
  std::memset(buffer, '#', sizeof buffer);
  // With limit 3 the terminator lands at index 3, and index 4 keeps its '#', so at most limit plus
  // one bytes are written.
  EXPECT_EQ(FormatZeroTerminatedLimited(buffer, 3, "%d:%s", arguments, 1), buffer);
  EXPECT_STREQ(buffer, "42:");
  EXPECT_EQ(buffer[4], '#');
  // Limit 0 writes only the terminator.
  FormatZeroTerminatedLimited(buffer, 0, "%d", arguments, 0);
  EXPECT_STREQ(buffer, "");
}

TEST_F(FormatTest, FloatDirectivesWithTheLargestTextsAreNotCut) {
  // 18 integer digits with separators and 18 decimals: longer than the
  // 40 characters a smaller work area would hold.
  const long double big = 999999999999999999.0L;
  // 999999999999999999 fits the 64-bit significand exactly; with grouping and 18 decimals the text
  // is 42 characters long.
  const std::string text = Formatted("%.18n", {ExtendedArgument(&big)});
  EXPECT_EQ(text, "999,999,999,999,999,999.000000000000000000");
  const Currency most = 0x7FFFFFFFFFFFFFFF;
  CurrencySymbol.Assign("SYMBOL7");
  NegativeCurrencyPlacement = 15;  // "(* $)"
  // Negating the largest amount gives the most negative value that still has a positive
  // counterpart; the currency digits stay exact and are padded with zeros to 18 decimals.
  const Currency least = -most;
  EXPECT_EQ(Formatted("%.18m", {CurrencyArgument(&least)}), "(922,337,203,685,477.580700000000000000 SYMBOL7)");
}

// The second HexText argument is the minimum digit count: 16 or more, and any negative count, pad
// nothing, and -1 prints as a 32-bit FFFFFFFF.
TEST_F(FormatTest, IntegerAndHexText) {
  EXPECT_EQ(IntegerText(0).View(), "0");
  EXPECT_EQ(IntegerText(-2147483647 - 1).View(), "-2147483648");
  EXPECT_EQ(IntegerText(2147483647).View(), "2147483647");
  EXPECT_EQ(HexText(-1, 4).View(), "FFFFFFFF");
  EXPECT_EQ(HexText(10, 20).View(), "A");  // 16 or more digits pad nothing
  EXPECT_EQ(HexText(10, 15).View(), "00000000000000A");
  EXPECT_EQ(HexText(0, 0).View(), "0");
  EXPECT_EQ(HexText(0xBEEF, -3).View(), "BEEF");
}

}  // namespace
