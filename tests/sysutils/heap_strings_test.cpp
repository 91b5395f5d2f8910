/*
 * Checks the heap string helpers against the heap's byte balance. A copy of nonempty text costs
 * its length plus one byte, rounded up by the heap, and disposing it brings the balance back.
 * Empty text maps to the shared empty string and allocates nothing. Each test samples
 * HeapBytesInUse before and after, so a leak or a double charge shows as a nonzero difference.
 */
#include "sysutils/heap_strings.h"

#include <gtest/gtest.h>

#include <string>

#include "heap_balance.h"

namespace {

using SysUtils::AssignHeapString;
using SysUtils::DisposeHeapString;
using SysUtils::EmptyString;
using SysUtils::EmptyStringRef;
using SysUtils::NewHeapString;
using SysUtilsTest::HeapBytesInUse;

// Reads a length-prefixed string as a string_view, so results can be compared with plain literals.
std::string_view View(const unsigned char* s) { return System::ShortView(s); }

TEST(HeapStrings, EmptyTextIsTheSharedEmptyStringAndCostsNothing) {
  // The empty-string reference and EmptyString's raw bytes must be the same address; the later
  // pointer checks on a and b rely on that identity.
  ASSERT_EQ(EmptyStringRef, EmptyString.Raw());
  const std::int64_t before = HeapBytesInUse();
  unsigned char* a = NewHeapString(std::string_view{});
  const System::ShortString<255> empty;
  unsigned char* b = NewHeapString(empty.Raw());
  EXPECT_EQ(a, EmptyStringRef);
  EXPECT_EQ(b, EmptyStringRef);
  DisposeHeapString(a);
  // Disposing the shared empty string, or null, must leave the heap balance where it was.
  DisposeHeapString(nullptr);
  EXPECT_EQ(HeapBytesInUse(), before);
  EXPECT_EQ(EmptyString.Length(), 0);
}

TEST(HeapStrings, CopyTakesLengthPlusOneBytesAndReleasesThemAgain) {
  const std::int64_t before = HeapBytesInUse();
  const System::ShortString<255> text("Disk full");
  unsigned char* copy = NewHeapString(text.Raw());
  ASSERT_NE(copy, text.Raw());
  EXPECT_EQ(View(copy), "Disk full");
  // The heap rounds blocks to 8 bytes: 10 bytes take 16.
  EXPECT_EQ(HeapBytesInUse() - before, 16);
  DisposeHeapString(copy);
  EXPECT_EQ(HeapBytesInUse(), before);
}

TEST(HeapStrings, LongTextIsCutTo255Characters) {
  const std::string text(300, 'x');
  unsigned char* copy = NewHeapString(text);
  // The first byte is the length prefix, so 255 is the longest text a copy can hold.
  EXPECT_EQ(copy[0], 255);
  EXPECT_EQ(View(copy), std::string(255, 'x'));
  DisposeHeapString(copy);
}

TEST(HeapStrings, AssignReleasesTheOldCopyAndMayAssignItsOwnText) {
  const std::int64_t before = HeapBytesInUse();
  unsigned char* variable = EmptyStringRef;
  AssignHeapString(&variable, std::string_view("a"));
  const std::int64_t afterFirst = HeapBytesInUse();
  // One character plus its length byte is 2 bytes, which the heap rounds up to 8.
  EXPECT_EQ(afterFirst - before, 8);
  AssignHeapString(&variable, std::string_view("b"));
  EXPECT_EQ(View(variable), "b");
  EXPECT_EQ(HeapBytesInUse(), afterFirst);  // "a" released, "b" taken
  // The variable's own string as the new text: copied before release.
  AssignHeapString(&variable, variable);
  EXPECT_EQ(View(variable), "b");
  EXPECT_EQ(HeapBytesInUse(), afterFirst);
  AssignHeapString(&variable, std::string_view{});
  EXPECT_EQ(variable, EmptyStringRef);
  EXPECT_EQ(HeapBytesInUse(), before);
}

}  // namespace
