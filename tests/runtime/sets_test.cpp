/*
 * Checks the 256-element set routines against std::bitset. Bits reads any SetValue back element by
 * element, so each result is judged only through Contains and not through the byte layout.
 * Fixed-seed random sets cover adding ranges, union, difference, intersection, subset and
 * equality. Fixed cases cover copying a slice in and out of the 32-byte layout and building a set
 * from a 32-bit value.
 */
#include "runtime/sets.h"

#include <gtest/gtest.h>

#include <bitset>
#include <cstring>
#include <random>

namespace {

using System::SetValue;

// Calls Contains for all 256 element values, so the reference never depends on how SetValue lays
// out its bytes.
std::bitset<256> Bits(const SetValue& s) {
  std::bitset<256> b;
  for (int e = 0; e < 256; ++e) b[e] = s.Contains(static_cast<std::uint8_t>(e));
  return b;
}

SetValue RandomSet(std::mt19937& rng) {
  SetValue s;
  // ANDing two random words sets each bit with a probability of about one quarter, so set and
  // clear elements both sit next to most range boundaries.
  for (auto& b : s.bytes) b = static_cast<unsigned char>(rng() & rng());  // sparse-ish
  return s;
}

// Every (lo, hi) pair on a set that already holds other elements: the
// range is added and nothing else changes.
TEST(SetAddRange, EveryRangeAddsExactlyItsElements) {
  // The fixed seed makes a failing lo..hi pair reproducible. All 65536 pairs are tried, including
  // lo > hi, where the loop below adds nothing and the set must stay unchanged.
  std::mt19937 rng(1);
  for (int lo = 0; lo < 256; ++lo) {
    for (int hi = 0; hi < 256; ++hi) {
      SetValue s = RandomSet(rng);
      std::bitset<256> want = Bits(s);
      for (int e = lo; e <= hi; ++e) want[e] = true;
      System::SetAddRange(s.bytes, static_cast<std::uint8_t>(lo), static_cast<std::uint8_t>(hi));
      ASSERT_EQ(Bits(s), want) << lo << ".." << hi;
    }
  }
}

TEST(SetOperations, MatchElementwiseLogic) {
  std::mt19937 rng(2);
  for (int i = 0; i < 200; ++i) {
    SetValue a = RandomSet(rng), b = RandomSet(rng);
    // Each routine changes its first argument in place, so it works on a copy and a stays intact
    // for the subset and equality checks.
    SetValue u = a, d = a, n = a;
    System::SetUnion(u.bytes, b.bytes);
    System::SetDifference(d.bytes, b.bytes);
    System::SetIntersection(n.bytes, b.bytes);
    EXPECT_EQ(Bits(u), Bits(a) | Bits(b));
    EXPECT_EQ(Bits(d), Bits(a) & ~Bits(b));
    EXPECT_EQ(Bits(n), Bits(a) & Bits(b));
    EXPECT_TRUE(System::SetIsSubset(n.bytes, a.bytes));
    EXPECT_TRUE(System::SetIsSubset(a.bytes, u.bytes));
    // a is a subset of b exactly when no element of a is missing from b, that is, when a & ~b is
    // empty.
    EXPECT_EQ(System::SetIsSubset(a.bytes, b.bytes), (Bits(a) & ~Bits(b)).none());
    EXPECT_EQ(System::SetEquals(a.bytes, b.bytes), Bits(a) == Bits(b));
  }
  // Single elements at every byte and lane boundary.
  for (int e : {0, 7, 8, 63, 64, 127, 128, 255}) {
    // Both sets are default-constructed, and the checks treat that state as the empty set.
    SetValue one, empty;
    one.Include(static_cast<std::uint8_t>(e));
    EXPECT_TRUE(System::SetIsSubset(empty.bytes, one.bytes));
    EXPECT_FALSE(System::SetIsSubset(one.bytes, empty.bytes)) << e;
    EXPECT_FALSE(System::SetEquals(one.bytes, empty.bytes)) << e;
  }
}

TEST(SetSlices, ExpandAndPackStayInsideTheLayout) {
  const unsigned char slice[4] = {0x81, 0x42, 0x24, 0x18};
  SetValue full;
  // Filling with 0xEE first lets the check below show that ExpandSet zeroes every byte outside the
  // slice and does not only write the slice.
  std::memset(full.bytes, 0xEE, sizeof full.bytes);
  // Four bytes go to offset 10, so bytes 10..13 hold the slice and the other 28 bytes must read 0.
  System::ExpandSet(slice, full.bytes, 4, 10);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(full.bytes[i], i >= 10 && i < 14 ? slice[i - 10] : 0) << i;

  unsigned char packed[6];
  std::memset(packed, 0xEE, sizeof packed);
  System::PackSet(full.bytes, packed, 4, 10);
  EXPECT_EQ(std::memcmp(packed, slice, 4), 0);
  // packed was filled with 0xEE, so an unchanged byte 4 shows PackSet wrote exactly the count of 4
  // bytes.
  EXPECT_EQ(packed[4], 0xEE);  // nothing beyond the slice

  // A slice that would reach beyond byte 31 is cut at the layout's end.
  struct {
    SetValue set;
    // Sits directly after the set, so any write past byte 31 changes a 0xA5 here.
    unsigned char guard[8];
  } bounded{};
  std::memset(bounded.guard, 0xA5, sizeof bounded.guard);
  const unsigned char wide[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Eight bytes at offset 28: only bytes 28..31 fit, so wide's 1..4 land there and 5..8 are
  // dropped.
  System::ExpandSet(wide, bounded.set.bytes, 8, 28);
  EXPECT_EQ(bounded.set.bytes[28], 1);
  EXPECT_EQ(bounded.set.bytes[31], 4);
  for (unsigned char g : bounded.guard) EXPECT_EQ(g, 0xA5);
  unsigned char out[8];
  System::PackSet(bounded.set.bytes, out, 8, 28);
  // Packing the cut slice yields the four stored bytes and zeros for the part that lies beyond the
  // layout.
  const unsigned char wantOut[8] = {1, 2, 3, 4, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(out, wantOut, 8), 0);
}

TEST(SetFromLowBits, LowFourBytes) {
  SetValue s;
  std::memset(s.bytes, 0xFF, sizeof s.bytes);
  // 0x80000005 has bits 0, 2 and 31 set. The set started full, so the expected result also shows
  // that elements 32..255 are cleared.
  System::SetFromLowBits(s.bytes, 0x80000005u);
  std::bitset<256> want;
  want[0] = want[2] = want[31] = true;
  EXPECT_EQ(Bits(s), want);
}

}  // namespace
