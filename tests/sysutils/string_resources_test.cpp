/*
 * Checks the built-in string resource tables and the three layers that read them.
 * FindStringResource looks up an id's text directly. LoadStringFromTables copies that text into a
 * caller's zero-terminated buffer, in the form of a window-system string loader.
 * LoadResourceString goes through whichever loader is bound in BoundWinLoadString. Texts are
 * compared byte for byte, ids next to the filled ranges must have no text, and every layer gets
 * capacities and counts beyond its limits to show that it cuts or clamps instead of overrunning.
 * The bound loader is shared state, so the BoundLoader fixture restores it after each test.
 */
#include "sysutils/string_resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sysutils/presentation_services.h"

namespace {

using SysUtils::FindStringResource;
using SysUtils::LoadResourceString;
using SysUtils::LoadStringFromTables;

// One expected row: a resource id and its exact text.
struct IdText {
  std::uint32_t id;
  const char* text;
};

// The standard utilities' messages, byte for byte.
constexpr IdText kUtilityMessages[] = {
    {65408, "'%s' is not a valid integer value"},
    {65409, "'%s' is not a valid floating point value"},
    {65410, "'%s' is not a valid date"},
    {65411, "'%s' is not a valid time"},
    {65412, "'%s' is not a valid date and time"},
    {65413, "Invalid argument to time encode"},
    {65414, "Invalid argument to date encode"},
    {65415, "Out of memory"},
    {65416, "I/O error %d"},
    {65417, "File not found"},
    {65418, "Invalid filename"},
    {65419, "Too many open files"},
    {65420, "File access denied"},
    {65421, "Read beyond end of file"},
    {65422, "Disk full"},
    {65423, "Invalid numeric input"},
    {65424, "Division by zero"},
    {65425, "Range check error"},
    {65426, "Integer overflow"},
    {65427, "Invalid floating point operation"},
    {65428, "Floating point division by zero"},
    {65429, "Floating point overflow"},
    {65430, "Floating point underflow"},
    {65431, "Invalid pointer operation"},
    {65432, "Invalid class typecast"},
    {65433, "Access violation at address %p. %s of address %p"},
    {65434, "Stack overflow"},
    {65435, "Control-C hit"},
    {65436, "Privileged instruction"},
    {65437, "Operation aborted"},
    {65438, "Exception %s in module %s at %p.\n%s%s"},
    {65439, "Application Error"},
    {65440, "Format '%s' invalid or incompatible with argument"},
    {65441, "No argument for format '%s'"},
    {65442, "Invalid variant type conversion"},
    {65443, "Invalid variant operation"},
    {65444, "Variant method calls not supported"},
    {65445, "Read"},
    {65446, "Write"},
    {65447, "Format result longer than 4096 characters"},
    {65448, "Format string too long"},
    {65449, "Error creating variant array"},
    {65450, "Variant is not an array"},
    {65451, "Variant array index out of bounds"},
    {65452, "External exception %x"},
};

// A sample of the component library's texts, including the ones with
// doubled apostrophes, two spaces and the first and last ids.
constexpr IdText kComponentMessages[] = {
    {61440, "Cannot assign a %s to a %s"},
    {61443, "Stream read error"},
    {61446, "Can't write to a read-only resource stream"},
    {61452, "List index out of bounds"},
    {61457, "''%s'' is not a valid component name"},
    {61459, "''%s'' is not a valid integer value"},
    {61522, "An error returned from DDE  ($0%x)"},
    {61539, "%s on line %d"},
    {61543, "''%s'' expected"},
    {61553, "Invalid input value.  Use escape key to abandon changes"},
    {61603, "All files (*.*)|*.*"},
    {61605, ": [ - no volume label - ]"},
    {61615, "ABCDEFGHIJKLMNOP"},
    {61624, "Bits index out of range"},
    {61630, "Synchronize called when main KOB thread in a WaitFor call"},
    {61631, "Unknown RichEdit conversion file extension (.%s)"},
};

// Each name group is sampled at its ends: 12 short months from 65472, 12 long months from 65488, 7
// short days from 65504 and 7 long days from 65511. The gaps between the groups are checked as
// empty further down.
constexpr IdText kCalendarNames[] = {
    {65472, "Jan"},     {65483, "Dec"},       {65488, "January"}, {65496, "September"},
    {65499, "December"}, {65504, "Sun"},      {65510, "Sat"},     {65511, "Sunday"},
    {65514, "Wednesday"}, {65517, "Saturday"},
};

// ASSERT_TRUE returns from this helper at the first missing id, so the text comparison never runs
// on a view that was not set.
void ExpectTexts(const IdText* rows, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    std::string_view text;
    ASSERT_TRUE(FindStringResource(rows[i].id, &text)) << rows[i].id;
    EXPECT_EQ(text, rows[i].text) << rows[i].id;
  }
}

TEST(StringResources, TextsAreByteExact) {
  ExpectTexts(kUtilityMessages, std::size(kUtilityMessages));
  ExpectTexts(kComponentMessages, std::size(kComponentMessages));
  ExpectTexts(kCalendarNames, std::size(kCalendarNames));
}

// The component range is dense: every id from 61440 to 61631 must have nonempty text, while the
// sample above covers only a few of them.
TEST(StringResources, EveryComponentLibraryIdUpTo61631HasAText) {
  for (std::uint32_t id = 61440; id <= 61631; ++id) {
    std::string_view text;
    EXPECT_TRUE(FindStringResource(id, &text) && !text.empty()) << id;
  }
}

TEST(StringResources, EmptyPositionsHaveNoText) {
  // These ids lie just outside the filled ranges: 61439 and 61632 around the component texts,
  // 65407 and 65453 around the utility messages, and 65471 and 65518 around the calendar names.
  // The list also covers the gaps between the name groups and id 0.
  for (std::uint32_t id : {61439u, 61632u, 65407u, 65453u, 65471u, 65484u, 65487u, 65500u, 65503u, 65518u, 0u}) {
    std::string_view text;
    EXPECT_FALSE(FindStringResource(id, &text)) << id;
    // The buffer starts out nonempty, so the check below shows that the loader writes a
    // terminating zero even when it finds nothing.
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(LoadStringFromTables(0, 0, id, sizeof buffer, buffer), 0) << id;
    EXPECT_EQ(buffer[0], '\0');
  }
}

TEST(StringResources, LoaderCopiesAtMostCapacityMinusOneCharacters) {
  struct Case {
    std::int32_t capacity;
    std::int32_t count;
    const char* text;
  };
  // "Read beyond end of file" has 23 characters.
  const Case cases[] = {{256, 23, "Read beyond end of file"}, {24, 23, "Read beyond end of file"},
                        {23, 22, "Read beyond end of fil"}, {5, 4, "Read"},
                        {1, 0, ""}};
  // Capacity includes the terminating zero: 24 fits all 23 characters, 23 keeps 22, and 1 leaves
  // only the zero. The 'Z' fill shows that no byte past the zero was written.
  for (const Case& c : cases) {
    char buffer[300];
    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(LoadStringFromTables(0, 0, 65421, c.capacity, buffer), c.count) << c.capacity;
    EXPECT_STREQ(buffer, c.text);
    EXPECT_EQ(buffer[c.count + 1], 'Z') << "wrote past the zero";
  }
  // A capacity of zero or below must write nothing at all, not even the zero.
  char untouched[4] = "abc";
  EXPECT_EQ(LoadStringFromTables(0, 0, 65421, 0, untouched), 0);
  EXPECT_EQ(LoadStringFromTables(0, 0, 65421, -7, untouched), 0);
  EXPECT_STREQ(untouched, "abc");
  // Only the program's module (0) is served.
  EXPECT_EQ(LoadStringFromTables(0, 1, 65421, 4, untouched), 0);
}

// Swaps the bound string loader for the length of a test.
class BoundLoader : public ::testing::Test {
 protected:
  // BoundWinLoadString is global; saving it here and restoring it in TearDown keeps later tests on
  // the start-up binding.
  void SetUp() override { saved_ = SysUtils::BoundWinLoadString; }
  void TearDown() override { SysUtils::BoundWinLoadString = saved_; }
  System::Platform::WinLoadStringFunc saved_ = nullptr;
};

TEST_F(BoundLoader, ResourceStringsComeThroughTheBoundLoader) {
  SysUtils::BoundWinLoadString = &LoadStringFromTables;
  EXPECT_EQ(LoadResourceString(65437).View(), "Operation aborted");
  // 65453 lies just past the utility messages, so the tables have no text for it and the result is
  // empty.
  EXPECT_EQ(LoadResourceString(65453).View(), "");
  SysUtils::BoundWinLoadString = nullptr;
  // With no loader bound, LoadResourceString gives empty text.
  EXPECT_EQ(LoadResourceString(65437).View(), "");
  char buffer[8] = "keep";
  // LoadStringFromModule also returns 0 and leaves the buffer untouched when no loader is bound.
  EXPECT_EQ(SysUtils::LoadStringFromModule(0, 0, 65437, 8, buffer), 0);
  EXPECT_STREQ(buffer, "keep");
}

TEST_F(BoundLoader, ResourceStringIsAtMost253Characters) {
  // A loader that fills the buffer and answers its full capacity.
  SysUtils::BoundWinLoadString = [](std::uintptr_t, System::Platform::ModuleHandle, std::uint32_t,
                                    std::int32_t capacity, char* buffer) -> std::int32_t {
    // Fills capacity minus one characters and reports that count, the longest answer a
    // well-behaved loader can give. The 253-character result shows that LoadResourceString keeps
    // no more than that.
    std::memset(buffer, 'q', static_cast<std::size_t>(capacity) - 1);
    buffer[capacity - 1] = '\0';
    return capacity - 1;
  };
  EXPECT_EQ(LoadResourceString(1).View(), std::string(253, 'q'));
}

TEST_F(BoundLoader, CountsOutsideTheBufferAreClamped) {
  SysUtils::BoundWinLoadString = [](std::uintptr_t, System::Platform::ModuleHandle, std::uint32_t id,
                                    std::int32_t, char* buffer) -> std::int32_t {
    std::memcpy(buffer, "abc", 4);
    // Neither count matches the 3 characters written: 100000 is far beyond any buffer and -5 is
    // below zero. The expectations show the first clamped to 253 and the second to 0.
    return id == 1 ? 100000 : -5;
  };
  EXPECT_EQ(LoadResourceString(1).Length(), 253);
  EXPECT_EQ(LoadResourceString(2).Length(), 0);
}

}  // namespace
