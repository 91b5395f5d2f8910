// The conversions' failures: EConvertError with the exact message texts.
#include <gtest/gtest.h>

#include <string>

#include "exception_test_support.h"
#include "sysutils/float_parse.h"
#include "sysutils/format.h"
#include "sysutils/integer_conversions.h"
#include "sysutils/picture_format.h"

namespace {

using namespace SysUtils;
using SysUtilsTest::CatchAny;
using SysUtilsTest::Caught;

// Checks all three parts of a caught exception: that one was raised, its class name, and the exact
// message text.
void ExpectConvertError(const Caught& caught, const std::string& message) {
  EXPECT_TRUE(caught.raised);
  EXPECT_EQ(caught.className, "EConvertError");
  EXPECT_EQ(caught.message, message);
}

// These stay at namespace scope because ExtendedArgument and CurrencyArgument are given their
// addresses, which must remain valid while Format runs.
const long double kOne = 1.0L;
const Currency kCents = 150;

TEST(ConversionErrors, FormatDirectives) {
  struct Case {
    const char* format;
    std::vector<FormatArgument> arguments;
    const char* message;
  };
  // A missing argument gives "No argument", and a kind mismatch or unknown letter gives "invalid
  // or incompatible". The quoted text runs from '%' to the last character read, so "% d" is quoted
  // as "% ".
  const Case cases[] = {
      {"%d", {}, "No argument for format '%d'"},
      {"%s", {IntegerArgument(5)}, "Format '%s' invalid or incompatible with argument"},
      {"ok %d %d", {IntegerArgument(1)}, "No argument for format '%d'"},
      {"%*:d", {IntegerArgument(-1)}, "No argument for format '%*:d'"},  // negative index
      {"%2:d", {IntegerArgument(1), IntegerArgument(2)}, "No argument for format '%2:d'"},
      {"%*d", {IntegerArgument(3)}, "No argument for format '%*d'"},  // the star used the only one
      {"%-10.3X", {CharArgument('c')}, "Format '%-10.3X' invalid or incompatible with argument"},
      {"%p", {IntegerArgument(1)}, "Format '%p' invalid or incompatible with argument"},
      {"%d", {PointerArgument(nullptr)}, "Format '%d' invalid or incompatible with argument"},
      {"%e", {IntegerArgument(1)}, "Format '%e' invalid or incompatible with argument"},
      {"%m", {ShortStringArgument(nullptr)}, "Format '%m' invalid or incompatible with argument"},
      {"%s", {ExtendedArgument(&kOne)}, "Format '%s' invalid or incompatible with argument"},
      {"%x", {CurrencyArgument(&kCents)}, "Format '%x' invalid or incompatible with argument"},
      {"%q", {IntegerArgument(1)}, "Format '%q' invalid or incompatible with argument"},
      {"% d", {IntegerArgument(1)}, "Format '% ' invalid or incompatible with argument"},
  };
  for (const Case& c : cases) {
    const Caught caught = CatchAny([&] {
      // The last parameter is the highest index, count - 1, so an empty list passes -1.
      Format(c.format, c.arguments.data(), static_cast<std::int32_t>(c.arguments.size()) - 1);
    });
    ExpectConvertError(caught, c.message);
  }
  // Tags that no directive accepts.
  for (std::uint8_t tag : {std::uint8_t{1}, std::uint8_t{7}, std::uint8_t{8}, std::uint8_t{10}, std::uint8_t{255}}) {
    // The tag is overwritten after IntegerArgument sets it, so the tag alone decides the
    // rejection, whatever the directive letter.
    FormatArgument a = IntegerArgument(1);
    a.tag = tag;
    for (const char* format : {"%d", "%s", "%p", "%f"}) {
      ExpectConvertError(CatchAny([&] { Format(format, &a, 0); }),
                         std::string("Format '") + format + "' invalid or incompatible with argument");
    }
  }
}

TEST(ConversionErrors, QuotedDirectiveIsCutTo31Characters) {
  // The directive is 44 characters long: '%', forty '1's and ".5d". Only its first 31 characters,
  // '%' plus thirty '1's, appear inside the quotes.
  const std::string directive = "%" + std::string(40, '1') + ".5d";
  const Caught caught = CatchAny([&] { Format(directive, {}); });
  ExpectConvertError(caught, "No argument for format '" + directive.substr(0, 31) + "'");
}

TEST(ConversionErrors, DestinationIsUnchangedWhenFormatRaises) {
  System::ShortString<255> destination("unchanged");
  const System::ShortString<255> format("abc%d");
  // With a null argument list and highest index -1, %d has no argument, and the test requires the
  // failed call to leave the destination's old text in place.
  CatchAny([&] { FormatInto(destination.Raw(), 255, format.Raw(), nullptr, -1); });
  EXPECT_EQ(destination.View(), "unchanged");
}

TEST(ConversionErrors, IntegerAndFloatTexts) {
  const System::ShortString<255> spaced("12 "), empty, word("x"), comma("1,5");
  // A trailing blank makes the integer invalid, while a leading blank and a '$' hexadecimal prefix
  // are accepted, so " $1F" gives 31.
  ExpectConvertError(CatchAny([&] { IntegerFromText(spaced.Raw()); }), "'12 ' is not a valid integer value");
  ExpectConvertError(CatchAny([&] { IntegerFromText(System::ShortString<255>("-2147483648").Raw()); }),
                     "'-2147483648' is not a valid integer value");
  EXPECT_EQ(IntegerFromText(System::ShortString<255>(" $1F").Raw()), 31);
  // IntegerFromTextOr returns the fallback instead of raising; "x" gives -1 while "-77" converts
  // normally.
  EXPECT_EQ(IntegerFromTextOr(word.Raw(), -1), -1);
  EXPECT_EQ(IntegerFromTextOr(System::ShortString<255>("-77").Raw(), -1), -77);
  ExpectConvertError(CatchAny([&] { ParseFloat(empty.Raw()); }), "'' is not a valid floating point value");
  // Text with a comma as the separator is rejected; ParseCurrency reports its failures with the
  // same floating-point message.
  ExpectConvertError(CatchAny([&] { ParseFloat(comma.Raw()); }), "'1,5' is not a valid floating point value");
  ExpectConvertError(CatchAny([&] { ParseCurrency(word.Raw()); }), "'x' is not a valid floating point value");
  EXPECT_EQ(ParseFloat(System::ShortString<255>(" 1.5E3 ").Raw()), 1500.0L);
  // Currency values are scaled by 10000 and rounded: 12.34567 becomes 123456.7, which rounds to
  // 123457.
  EXPECT_EQ(ParseCurrency(System::ShortString<255>("12.34567").Raw()), 123457);
  // The whole text is quoted, however long.
  const std::string longText = std::string(100, '1') + "x";
  ExpectConvertError(CatchAny([&] { ParseFloat(System::ShortString<255>(longText).Raw()); }),
                     "'" + longText + "' is not a valid floating point value");
}

TEST(ConversionErrors, PictureTooLong) {
  // A 223-character picture is still accepted and gives 222 zeros then 1. One more character
  // raises "Format string too long" for both the float and the currency picture.
  const std::string longest(223, '0');
  EXPECT_EQ(FloatPictureText(System::ShortString<255>(longest).Raw(), 1.0L).View(), std::string(222, '0') + "1");
  ExpectConvertError(CatchAny([&] { FloatPictureText(System::ShortString<255>(longest + "#").Raw(), 1.0L); }),
                     "Format string too long");
  ExpectConvertError(CatchAny([&] { CurrencyPictureText(System::ShortString<255>(longest + "#").Raw(), 1); }),
                     "Format string too long");
}

}  // namespace
