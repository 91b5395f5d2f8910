// The extended-precision helpers of the numeric routines: their comparisons
// must stay ordered (a compiler turning them into quiet compares would let
// NaNs through the searches and zero tests), and a fenced store must
// deliver its overflow at once.
#include <limits>

#include "numeric/extended.h"
#include "numeric_test_support.h"

namespace NumericTests {
namespace {

class ExtendedTest : public NumericTest {};

TEST_F(ExtendedTest, ComparisonsOnNumbers) {
  SKIP_WITHOUT_X87();
  using namespace Numeric;
  EXPECT_TRUE(Less(1, 2));
  EXPECT_FALSE(Less(2, 1));
  EXPECT_FALSE(Less(2, 2));
  EXPECT_TRUE(Greater(2, 1));
  EXPECT_FALSE(Greater(1, 1));
  EXPECT_TRUE(IsZero(0.0L));
  EXPECT_TRUE(IsZero(-0.0L));
  EXPECT_FALSE(IsZero(0x1p-16000L));
  EXPECT_TRUE(Equal(-0.0L, 0.0L));
  EXPECT_FALSE(Equal(1, 1 + 0x1p-63L));
}

TEST_F(ExtendedTest, ComparisonsWithNaNRaiseInvalidOperation) {
  SKIP_WITHOUT_X87();
  using namespace Numeric;
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  volatile bool sink = false;
  EXPECT_EQ(FpTrap::Invalid, ExpectFpTrap([&] { sink = Less(nan, 1); }));
  EXPECT_EQ(FpTrap::Invalid, ExpectFpTrap([&] { sink = Less(1, nan); }));
  EXPECT_EQ(FpTrap::Invalid, ExpectFpTrap([&] { sink = Greater(nan, 0); }));
  EXPECT_EQ(FpTrap::Invalid, ExpectFpTrap([&] { sink = IsZero(nan); }));
  EXPECT_EQ(FpTrap::Invalid, ExpectFpTrap([&] { sink = Equal(nan, nan); }));
  EXPECT_EQ(FpTrap::Invalid, ExpectFpTrap([&] { sink = SquareRoot(-1) > 0; }));
  (void)sink;
}

TEST_F(ExtendedTest, FencedStoreDeliversOverflowAndWritesNothing) {
  SKIP_WITHOUT_X87();
  double d = kSentinel;
  EXPECT_EQ(FpTrap::Overflow, ExpectFpTrap([&] { Numeric::StoreFenced(&d, 1e400L); }));
  EXPECT_EQ(kSentinel, d);
  EXPECT_EQ(FpTrap::None, ExpectFpTrap([&] { Numeric::StoreFenced(&d, 0.1L); }));
  EXPECT_EQ(0.1, d);  // rounded to nearest
}

}  // namespace
}  // namespace NumericTests
