// The standard utilities are initialised once for the whole test program,
// as a client program does after its start: every test of this folder runs
// with the hooks installed and the string tables bound.
#include <gtest/gtest.h>

#include "sysutils/sysutils_initialization.h"

namespace {

class SysUtilsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { SysUtils::InitializeSysUtils(); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new SysUtilsEnvironment);

}  // namespace
