/*
 * Checks the byte routines, which take the source before the destination and a signed count.
 * MoveBytes keeps overlapping data intact in either direction, and a count of zero or less changes
 * nothing.
 */
#include "runtime/byte_moves.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(MoveBytes, OverlapInBothDirections) {
  char up[] = "ABCDEFGHIJ";
  System::MoveBytes(up, up + 3, 6);  // destination above the source
  EXPECT_STREQ(up, "ABCABCDEFJ");
  char down[] = "ABCDEFGHIJ";
  // Here the destination is below the source, so positions 0–5 receive "DEFGHI".
  System::MoveBytes(down + 3, down, 6);
  EXPECT_STREQ(down, "DEFGHIGHIJ");
  char forward[] = "ABCDEFGHIJ";
  System::CopyBytesForward(forward + 4, forward, 3);
  EXPECT_STREQ(forward, "EFGDEFGHIJ");
}

TEST(MoveBytes, CountsOfZeroOrLessDoNothing) {
  char s[] = "ABCD";
  System::MoveBytes(s + 1, s, 0);
  System::MoveBytes(s + 1, s, -5);
  System::CopyBytesForward(s + 1, s, -1);
  System::FillBytes(s, -1, 'x');
  EXPECT_STREQ(s, "ABCD");
  System::FillBytes(s + 1, 2, 'x');
  EXPECT_STREQ(s, "AxxD");
}

}  // namespace
