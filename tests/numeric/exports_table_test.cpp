// The vector, matrix, linear-system and statistics routines are in the
// module's export table under their names and ordinals.
#include <cstring>

#include "numeric/numeric.h"
#include "numeric_test_support.h"
#include "runtime/exports.h"

namespace NumericTests {
namespace {

// Lists each numeric routine with the ordinal, name and address the export table must hold for it.
// Ordinals 18-23 and 38-39 are not listed here, so the test says nothing about them.
TEST(NumericExportsTest, EveryRoutineHasItsOrdinal) {
  // Entry holds the fields compared against System::ExportEntry. The kind is checked separately,
  // since every listed entry must be a Routine.
  struct Entry {
    std::uint32_t ordinal;
    const char* name;
    const void* address;
  } entries[] = {
      {1, "KFILLV", reinterpret_cast<const void*>(&KFILLV)},
      {2, "LFILLV", reinterpret_cast<const void*>(&LFILLV)},
      {3, "ZEROV", reinterpret_cast<const void*>(&ZEROV)},
      {4, "COPYV", reinterpret_cast<const void*>(&COPYV)},
      {5, "SUMV", reinterpret_cast<const void*>(&SUMV)},
      {6, "DOTPROD", reinterpret_cast<const void*>(&DOTPROD)},
      {7, "CROSSPROD", reinterpret_cast<const void*>(&CROSSPROD)},
      {8, "VADDV", reinterpret_cast<const void*>(&VADDV)},
      {9, "VSUBV", reinterpret_cast<const void*>(&VSUBV)},
      {10, "VXV", reinterpret_cast<const void*>(&VXV)},
      {11, "KXV", reinterpret_cast<const void*>(&KXV)},
      {12, "MAGV", reinterpret_cast<const void*>(&MAGV)},
      {13, "MINVAL", reinterpret_cast<const void*>(&MINVAL)},
      {14, "MAXVAL", reinterpret_cast<const void*>(&MAXVAL)},
      {15, "MINAVAL", reinterpret_cast<const void*>(&MINAVAL)},
      {16, "MAXAVAL", reinterpret_cast<const void*>(&MAXAVAL)},
      {17, "NORMALIZE", reinterpret_cast<const void*>(&NORMALIZE)},
      {24, "KFILLM", reinterpret_cast<const void*>(&KFILLM)},
      {25, "COPYM", reinterpret_cast<const void*>(&COPYM)},
      {26, "KXM", reinterpret_cast<const void*>(&KXM)},
      {27, "MXV", reinterpret_cast<const void*>(&MXV)},
      {28, "MXM", reinterpret_cast<const void*>(&MXM)},
      {29, "MADDM", reinterpret_cast<const void*>(&MADDM)},
      {30, "MSUBM", reinterpret_cast<const void*>(&MSUBM)},
      {31, "TRANSPM", reinterpret_cast<const void*>(&TRANSPM)},
      {32, "MXMT", reinterpret_cast<const void*>(&MXMT)},
      {33, "DECOMP", reinterpret_cast<const void*>(&DECOMP)},
      {34, "SOLVE", reinterpret_cast<const void*>(&SOLVE)},
      {35, "INVMATR", reinterpret_cast<const void*>(&INVMATR)},
      {36, "TMDECOMP", reinterpret_cast<const void*>(&TMDECOMP)},
      {37, "TMSOLVE", reinterpret_cast<const void*>(&TMSOLVE)},
      {40, "MEANSDEV", reinterpret_cast<const void*>(&MEANSDEV)},
      {41, "LINFIT", reinterpret_cast<const void*>(&LINFIT)},
  };
  // ASSERT_NE stops the test before found is dereferenced. The name is compared by content, and
  // the address must equal the function address taken in this test.
  for (const Entry& e : entries) {
    const System::ExportEntry* found = System::FindExportByOrdinal(e.ordinal);
    ASSERT_NE(nullptr, found) << e.name;
    EXPECT_STREQ(e.name, found->name);
    EXPECT_EQ(System::ExportKind::Routine, found->kind) << e.name;
    EXPECT_EQ(e.address, found->address) << e.name;
  }
  // The buffer receives any reported duplicates, but only the count is checked: it must be 0.
  std::uint32_t duplicates[8];
  EXPECT_EQ(0u, System::DuplicateOrdinals(duplicates, 8));
}

}  // namespace
}  // namespace NumericTests
