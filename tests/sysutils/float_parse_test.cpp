#include "sysutils/float_parse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "runtime/fpu_control.h"
#include "runtime/power_of_ten.h"
#include "sysutils/national_settings.h"

namespace {

using namespace SysUtils;

class FloatParseTest : public ::testing::Test {
 protected:
  void SetUp() override { RestoreNationalDefaults(); }
  void TearDown() override { RestoreNationalDefaults(); }
};

bool Parse(const char* text, long double* value) { return ParseFloatBuffer(text, value, fvExtended); }

TEST_F(FloatParseTest, AcceptedTexts) {
  struct Case {
    const char* text;
    long double expected;
  };
  const Case cases[] = {
      {" 1.5E3 ", 1500.0L},
      {"-2", -2.0L},
      {"+.25", 0.25L},
      {"7.", 7.0L},
      {"1e-2", 0.01L},
      {"1E+2", 100.0L},
      {"3e", 3.0L},  // an exponent mark without digits adds nothing
      {"  -0  ", 0.0L},
      {"0.000", 0.0L},
      // Large exponents give the scaling's own result, not the nearest value.
      {"1e400", System::ScaleByPowerOfTen(1.0L, 400)},
      {"1e500", System::ScaleByPowerOfTen(1.0L, 500)},
      {"1e-4999", 0.0L},  // below the denormals: zero, no failure
  };
  for (const Case& c : cases) {
    long double v = -99;
    EXPECT_TRUE(Parse(c.text, &v)) << c.text;
    EXPECT_EQ(v, c.expected) << c.text;
  }
}

TEST_F(FloatParseTest, RejectedTexts) {
  const char* cases[] = {"",      "   ",  "-",     "+e5",   "E5",        "1,5",     "1.5.",  "1 2",
                         "1e5x",  "0x10", "$10",   "2e4932", "1e4933",    "--1",     "1e+-2", "12a",
                         "1.5e3e", "\t1",
                         // Exponent digits stop once the exponent reaches 500: what follows is left over.
                         "1e5000", "1e-00000000000000000000000000005000", "0e9999999999"};
  for (const char* text : cases) {
    long double v = 0;
    EXPECT_FALSE(Parse(text, &v)) << '"' << text << '"';
  }
}

TEST_F(FloatParseTest, DigitsAreFoldedAndScaledOnce) {
  // v := v * 10 + digit over all digits, then one scaling by the power of ten.
  const char* text = "123456789012345678901234567890.125e-7";
  long double folded = 0;
  {
    System::ControlWordScope masked(System::ConversionControlWord);
    for (const char* p = text; *p != 'e'; ++p)
      if (*p != '.') folded = folded * 10 + (*p - '0');
    folded = System::ScaleByPowerOfTen(folded, -3 - 7);
  }
  long double v = 0;
  ASSERT_TRUE(Parse(text, &v));
  EXPECT_EQ(std::memcmp(&v, &folded, 10), 0);
}

TEST_F(FloatParseTest, DecimalCharFollowsTheNationalSetting) {
  DecimalChar = ',';
  long double v = 0;
  EXPECT_TRUE(Parse("1,5", &v));
  EXPECT_EQ(v, 1.5L);
  EXPECT_FALSE(Parse("1.5", &v));
  ThousandsChar = '.';
  EXPECT_FALSE(Parse("1.000,5", &v));  // thousands separators are not accepted
}

TEST_F(FloatParseTest, CurrencyValues) {
  struct Case {
    const char* text;
    bool ok;
    Currency expected;
  };
  const Case cases[] = {
      {"12.34567", true, 123457},
      {"-12.34565", true, -123456},  // rounds to nearest, ties to even
      {"922337203685477.5807", true, 0x7FFFFFFFFFFFFFFF},
      {"922337203685477.5808", false, 0},  // does not fit
      {"1e15", false, 0},
      {"-922337203685477", true, -9223372036854770000},
      {"0.00004", true, 0},
  };
  for (const Case& c : cases) {
    Currency value = 42;
    EXPECT_EQ(ParseFloatBuffer(c.text, &value, fvCurrency), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.expected) << c.text;
    }
  }
}

TEST_F(FloatParseTest, WholeShortStringIsParsed) {
  // Longer than 63 characters: the last digit still counts.
  std::string text = "1" + std::string(62, '0') + "5";
  System::ShortString<255> s(text);
  // Its first 63 characters alone would be 1e62.
  EXPECT_GT(ParseFloat(s.Raw()), 9e62L);
  long double v = 0;
  EXPECT_TRUE(ParseFloatBuffer(text.c_str(), &v, fvExtended));
  EXPECT_EQ(ParseFloat(s.Raw()), v);
  // A zero byte inside the short string is a character like any other.
  const unsigned char withZero[] = {3, '1', 0, '2'};
  long double ignored = 0;
  EXPECT_FALSE(ParseFloatCounted(reinterpret_cast<const char*>(withZero + 1), 3, &ignored, fvExtended));
}

TEST_F(FloatParseTest, CallersControlWordIsRestoredWithNothingPending) {
  const std::uint16_t before = System::GetControlWord();
  long double v = 0;
  EXPECT_FALSE(Parse("2e4932", &v));  // overflows inside
  EXPECT_EQ(System::GetControlWord(), before);
  EXPECT_EQ(System::GetStatusWord() & 0x3F, 0);
  Currency c = 0;
  EXPECT_FALSE(ParseFloatBuffer("1e18", &c, fvCurrency));  // invalid store inside
  EXPECT_EQ(System::GetControlWord(), before);
  EXPECT_EQ(System::GetStatusWord() & 0x3F, 0);
}

}  // namespace
