/*
 * Checks the export table that compiled code uses to bind runtime constants and routines by
 * number. QueryExportAddress is given an ordinal and must return the address of the matching
 * object. The first test reads two scale constants and two byte values through their ordinals. The
 * second test compares the returned address for string, byte-move, set, conversion,
 * real-arithmetic, random and value-parameter routines with the function's own address.
 */
#include "runtime/numeric_constants.h"

#include <gtest/gtest.h>

#include "runtime/byte_moves.h"
#include "runtime/exports.h"
#include "runtime/float_functions.h"
#include "runtime/integer_text.h"
#include "runtime/random.h"
#include "runtime/real48.h"
#include "runtime/real_format.h"
#include "runtime/real_parse.h"
#include "runtime/sets.h"
#include "runtime/short_string_ops.h"
#include "runtime/value_parameters.h"

namespace {

TEST(NumericConstants, ValuesByOrdinal) {
  EXPECT_EQ(System::ScaleTenThousand, 10000.0f);
  // The scale of ten thousand is a float while its reciprocal is a long double, so each ordinal
  // below must be read through its own type.
  EXPECT_EQ(System::ScaleTenThousandth, 0.0001L);
  auto at = [](std::uint32_t ordinal) { return System::QueryExportAddress(ordinal); };
  // A null here means the ordinal has no export; the assert stops the test so that the reads
  // through at() below never dereference null.
  ASSERT_NE(at(2310), nullptr);
  EXPECT_EQ(*static_cast<const float*>(at(2310)), 10000.0f);
  EXPECT_EQ(*static_cast<const long double*>(at(2315)), 0.0001L);
  // These two ordinals lead to single bytes; only their values are checked, not what they are used
  // for.
  EXPECT_EQ(*static_cast<const std::uint8_t*>(at(2213)), 2);
  EXPECT_EQ(*static_cast<const std::uint8_t*>(at(2215)), 3);
}

// Compiled code binds these routines by ordinal: each must lead to its
// routine.
TEST(NumericConstants, StringSetAndConversionOrdinals) {
  // Pairs an ordinal with the address the export table must hand out for it. RandomSeed is a
  // variable, so its entry holds a data address and needs no function-pointer cast.
  struct Entry {
    std::uint32_t ordinal;
    const void* address;
  } const entries[] = {
      {2324, reinterpret_cast<const void*>(&System::AssignShort)},
      {2264, reinterpret_cast<const void*>(&System::AssignShortTruncated)},
      {2322, reinterpret_cast<const void*>(&System::CharToShort)},
      {2343, reinterpret_cast<const void*>(&System::CharsToShort)},
      {2369, reinterpret_cast<const void*>(&System::MakeShort)},
      {2206, reinterpret_cast<const void*>(&System::ShortCopy)},
      {2189, reinterpret_cast<const void*>(&System::ShortConcat)},
      {2157, reinterpret_cast<const void*>(&System::ShortPos)},
      {2328, reinterpret_cast<const void*>(&System::ShortCompare)},
      {2361, reinterpret_cast<const void*>(&System::ShortInsert)},
      {2296, reinterpret_cast<const void*>(&System::ShortDelete)},
      {2254, reinterpret_cast<const void*>(&System::UpperCaseChar)},
      {2320, reinterpret_cast<const void*>(&System::MoveBytes)},
      {2270, reinterpret_cast<const void*>(&System::FillBytes)},
      {2348, reinterpret_cast<const void*>(&System::CopyBytesForward)},
      {2285, reinterpret_cast<const void*>(&System::ExpandSet)},
      {2219, reinterpret_cast<const void*>(&System::PackSet)},
      {2272, reinterpret_cast<const void*>(&System::SetFromLowBits)},
      {2339, reinterpret_cast<const void*>(&System::SetAddRange)},
      {2207, reinterpret_cast<const void*>(&System::SetUnion)},
      {2245, reinterpret_cast<const void*>(&System::SetDifference)},
      {2183, reinterpret_cast<const void*>(&System::SetIntersection)},
      {2299, reinterpret_cast<const void*>(&System::SetIsSubset)},
      {2358, reinterpret_cast<const void*>(&System::SetEquals)},
      {2363, reinterpret_cast<const void*>(&System::IntegerToShort)},
      {2234, reinterpret_cast<const void*>(&System::IntegerToChars)},
      {2295, reinterpret_cast<const void*>(&System::ShortToInteger)},
      {2374, reinterpret_cast<const void*>(&System::CharsToInteger)},
      {2349, reinterpret_cast<const void*>(&System::RealToShort)},
      {2218, reinterpret_cast<const void*>(&System::RealToChars)},
      {2278, reinterpret_cast<const void*>(&System::ShortToReal)},
      {2354, reinterpret_cast<const void*>(&System::CharsToReal)},
      {2370, reinterpret_cast<const void*>(&System::Real48ToExtended)},
      {2371, reinterpret_cast<const void*>(&System::ExtendedToReal48)},
      {2291, reinterpret_cast<const void*>(&System::TruncateReal)},
      {2279, reinterpret_cast<const void*>(&System::RoundReal)},
      {2190, reinterpret_cast<const void*>(&System::IntegerPart)},
      {2346, reinterpret_cast<const void*>(&System::FractionPart)},
      {2287, reinterpret_cast<const void*>(&System::SquareRoot)},
      {2186, reinterpret_cast<const void*>(&System::Sine)},
      {2154, reinterpret_cast<const void*>(&System::Cosine)},
      {2376, reinterpret_cast<const void*>(&System::ArcTangent)},
      {2345, reinterpret_cast<const void*>(&System::NaturalLog)},
      {2193, reinterpret_cast<const void*>(&System::Exponential)},
      {2372, &System::RandomSeed},
      {2300, reinterpret_cast<const void*>(&System::RandomInteger)},
      {2283, reinterpret_cast<const void*>(&System::RandomReal)},
      {2323, reinterpret_cast<const void*>(&System::SeedRandomFromClock)},
      {2231, reinterpret_cast<const void*>(&System::CopyValueParameters)},
      {2235, reinterpret_cast<const void*>(&System::CopyOpenArray)},
      {2302, reinterpret_cast<const void*>(&System::CopyOpenArrayChecked)},
  };
  // Streaming the ordinal names the failing entry. A missing export returns null and a wrong one
  // returns another address, and either shows up as an unequal address.
  for (const Entry& e : entries) EXPECT_EQ(System::QueryExportAddress(e.ordinal), e.address) << e.ordinal;
}

}  // namespace
