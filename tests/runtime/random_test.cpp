#include "runtime/random.h"

#include <gtest/gtest.h>

#include "runtime/platform/time.h"

namespace {

TEST(Random, TheSequenceFromSeedZero) {
  System::RandomSeed = 0;
  // The seed advances before the draw: 0 -> 1.
  EXPECT_EQ(System::RandomReal(), (1.0L + 0x1p31L) * 0x1p-32L);
  EXPECT_EQ(System::RandomSeed, 1u);
  // 1 -> 134775814; 134775814 * 100 / 2^32 = 3.13...
  EXPECT_EQ(System::RandomInteger(100), 3);
  EXPECT_EQ(System::RandomSeed, 134775814u);
  EXPECT_EQ(System::RandomInteger(0), 0);  // a draw all the same
  EXPECT_EQ(System::RandomSeed, 134775814u * 134775813u + 1u);
}

TEST(Random, DrawsStayInRange) {
  System::RandomSeed = 12345;
  for (std::int32_t n : {1, 7, 1000, 2147483647}) {
    for (int i = 0; i < 10000; ++i) {
      std::int32_t r = System::RandomInteger(n);
      ASSERT_GE(r, 0);
      ASSERT_LT(r, n);
    }
  }
  for (int i = 0; i < 10000; ++i) {
    long double r = System::RandomReal();
    ASSERT_GE(r, 0.0L);
    ASSERT_LT(r, 1.0L);
  }
  // The seed just below the sign change gives the largest real, still below 1.
  System::RandomSeed = (0x7FFFFFFFu - 1u) * 0xD94FA8CDu;  // inverse of the multiplier: next seed 0x7FFFFFFF
  EXPECT_EQ(System::RandomReal(), 1.0L - 0x1p-32L);
}

TEST(Random, SeedFromTheMillisecondCounter) {
  System::Platform::FakeClock clock;
  clock.Advance(123456);
  System::Platform::SetClockSource(&clock);
  System::SeedRandomFromClock();
  System::Platform::SetClockSource(nullptr);
  EXPECT_EQ(System::RandomSeed, 123456u);
}

}  // namespace
