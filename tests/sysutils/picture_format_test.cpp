#include "sysutils/picture_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "sysutils/national_settings.h"

namespace {

using namespace SysUtils;

class PictureFormatTest : public ::testing::Test {
 protected:
  void SetUp() override { RestoreNationalDefaults(); }
  void TearDown() override { RestoreNationalDefaults(); }
};

std::string Picture(const std::string& picture, long double value) {
  return std::string(FloatPictureText(System::ShortString<255>(picture).Raw(), value).View());
}

std::string CurrencyPicture(const std::string& picture, Currency value) {
  return std::string(CurrencyPictureText(System::ShortString<255>(picture).Raw(), value).View());
}

TEST_F(PictureFormatTest, Pictures) {
  struct Case {
    const char* picture;
    long double value;
    const char* expected;
  };
  const Case cases[] = {
      // Sections: positive; negative; zero.
      {"#,##0.00;(#,##0.00);zero", -1234.5L, "(1,234.50)"},
      {"#,##0.00;(#,##0.00);zero", 0.0L, "zero"},
      {"#,##0.00;(#,##0.00);zero", -0.0L, "zero"},
      {"#,##0.00;(#,##0.00);zero", 0.001L, "zero"},   // rounds to zero
      {"#,##0.00;(#,##0.00);zero", -0.001L, "zero"},
      {"#,##0.00;(#,##0.00);zero", 1234567.891L, "1,234,567.89"},
      {"0.00;;zero", -2.5L, "-2.50"},                 // empty negative section: the first, with a sign
      {"0.00;(0.00)", 0.0L, "0.00"},                  // missing zero section
      {"0.00;(0.00)", -0.001L, "0.00"},               // rounds to zero: zero section, no sign
      // Placeholders.
      {"00.##", 5.1L, "05.1"},
      {"#.##", 0.5L, ".5"},
      {"0.00", 0.05L, "0.05"},
      {"0.00", 0.0L, "0.00"},
      {"#", 0.0L, ""},
      {"0", 0.4L, "0"},
      {"0", 12345.0L, "12345"},                       // surplus integer digits at the first placeholder
      {"#0.0#", 3.14159L, "3.14"},
      {"#0.0#", 3.1L, "3.1"},
      {"000", 7.0L, "007"},
      {".00", 123.45L, "123.45"},
      {"#,###", 1234567.0L, "1,234,567"},
      {"0,000", 1.0L, "0,001"},                       // separators apply to padding zeros
      {"0.0", 0.96L, "1.0"},
      // Scientific notation.
      {"0.00E+00", 12345.0L, "1.23E+04"},
      {"0.00E+00", 0.0123L, "1.23E-02"},
      {"0.00e-00", 12345.0L, "1.23e04"},
      {"0.00E-0", 0.0123L, "1.23E-2"},
      {"0.00E+00", 0.0L, "0.00E+00"},
      {"0E+000000", 5.0L, "5E+0000"},                 // at most 4 exponent digits are honoured
      {"##0.0E+0", 12345.0L, "123.5E+2"},
      {"0.0E", 2.0L, "2.0E"},                         // E without sign is literal
      // Literals and quotes.
      {"'x;y'0\"q\"", 3.0L, "x;y3q"},
      {"0 'unclosed", 3.0L, "3 unclosed"},
      {"$#,##0", 1000.0L, "$1,000"},
      {"a\"\"b0", 1.0L, "ab1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Picture(c.picture, c.value), c.expected) << c.picture;
}

TEST_F(PictureFormatTest, FallsBackToGeneralText) {
  EXPECT_EQ(Picture("", 1.5L), "1.5");
  EXPECT_EQ(Picture(";;x", -1.5L), "-1.5");  // wanted section and the first are empty
  EXPECT_EQ(Picture(";0", -1.5L), "2");      // the second section stands alone, without sign
  EXPECT_EQ(Picture("0;0;", 0.0L), "0");     // empty zero section falls back to the first
  EXPECT_EQ(Picture("0.00", std::numeric_limits<long double>::infinity()), "INF");
  EXPECT_EQ(Picture("0.00", std::numeric_limits<long double>::quiet_NaN()), "NAN");
  EXPECT_EQ(Picture("0.00", 1e19L), "1E19");   // more than 18 integer digits
  EXPECT_EQ(Picture("0.0E+0", 1e19L), "1.0E+19");
  EXPECT_EQ(Picture(";;", 0.0L), "0");
}

TEST_F(PictureFormatTest, CurrencyValuesAndNationalSeparators) {
  ThousandsChar = '.';
  DecimalChar = ',';
  EXPECT_EQ(CurrencyPicture("#,##0.00", 123456789), "12.345,68");
  EXPECT_EQ(CurrencyPicture("#,##0.0000;-#,##0.0000", -0x7FFFFFFFFFFFFFFF), "-922.337.203.685.477,5807");
  EXPECT_EQ(CurrencyPicture("0.00;;nil", 0), "nil");
}

TEST_F(PictureFormatTest, LongPicturesAreCutNotOverrun) {
  // 223 characters: 222 zeros with one separator flag give 295 characters.
  std::string picture(222, '0');
  picture.insert(1, ",");
  const std::string text = Picture(picture, 1.0L);
  ASSERT_EQ(text.size(), 255u);
  EXPECT_EQ(text.substr(0, 8), "000,000,");

  char buffer[40];
  std::memset(buffer, '#', sizeof buffer);
  const long double one = 1.0L;
  EXPECT_EQ(FloatPictureToBuffer(buffer, 30, &one, fvExtended, picture.c_str()), 30);
  EXPECT_EQ(buffer[30], '#');
}

}  // namespace
