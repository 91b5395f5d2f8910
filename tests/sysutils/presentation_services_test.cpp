// The registry of run-time bound entry points and the standard utilities'
// binding of the window-system services, including the fallbacks when a
// module or entry is absent.
#include "sysutils/presentation_services.h"

#include <gtest/gtest.h>

#include <cstring>

#include "runtime/platform/bound_entry_registry.h"
#include "sysutils/string_resources.h"

namespace {

namespace P = System::Platform;

// These record the arguments of the last FakeAlarm call, so the Beep test can check what Beep
// passed on.
std::uintptr_t alarmDesktop = 0;
std::uint32_t alarmStyle = 0;
std::uint32_t FakeAlarm(std::uintptr_t desktop, std::uint32_t style) {
  alarmDesktop = desktop;
  alarmStyle = style;
  // 77 is only a marker: Beep is expected to return it, which shows that Beep hands back the bound
  // alarm's result.
  return 77;
}

// Only this function's address is compared in these tests; it is never called.
std::int32_t FakeProfileInt(std::uintptr_t, const char*, const char*, std::int32_t d) { return d + 1; }

// Leaves the registry and the bindings as the start-up made them.
class Binding : public ::testing::Test {
 protected:
  // Captures the alarm entry that start-up registered, so TearDown can provide it again after a
  // test replaces it with FakeAlarm. The module is loaded only for this lookup and is freed
  // straight away.
  void SetUp() override {
    void* address = nullptr;
    P::ModuleHandle pmwin = 0;
    ASSERT_EQ(P::DosLoadModule(nullptr, 0, P::kPmWinModule, &pmwin), P::NO_ERROR);
    P::DosQueryProcAddr(pmwin, P::kOrdWinAlarm, nullptr, &address);
    P::DosFreeModule(pmwin);
    savedAlarm_ = address;
  }
  void TearDown() override {
    // Switches are reset and entries restored before binding again; in the other order the next
    // test would inherit this test's bindings.
    P::ResetBoundEntrySwitches();
    P::ProvideBoundEntry(P::kPmWinModule, P::kOrdWinAlarm, savedAlarm_);
    // Withdraws the profile-integer entry again, because one test provides FakeProfileInt for it.
    P::ProvideBoundEntry(P::kPmShapiModule, P::kOrdPrfQueryProfileInt, nullptr);
    SysUtils::ProvideStringTables();
    SysUtils::BindPresentationServices();
  }
  void* savedAlarm_ = nullptr;
};

TEST_F(Binding, ModulesAreBuiltInAndFoundByNameInAnyCase) {
  P::ModuleHandle a = 0, b = 0;
  EXPECT_EQ(P::DosLoadModule(nullptr, 0, "pmwin", &a), P::NO_ERROR);
  EXPECT_EQ(P::DosLoadModule(nullptr, 0, "PMShapi", &b), P::NO_ERROR);
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(P::DosFreeModule(a), P::NO_ERROR);
  EXPECT_EQ(P::DosFreeModule(b), P::NO_ERROR);

  // Nothing outside the built-in table is ever loaded, whatever the name.
  for (const char* name : {"PMGPI", "/lib/x86_64-linux-gnu/libc.so.6", "libc.so.6", "", "PMWIN.DLL"}) {
    // failName has only 8 bytes, shorter than some of these names. The loader must write a cut
    // copy of at most 7 characters followed by a terminating zero.
    char failName[8];
    P::ModuleHandle h = 123;
    EXPECT_EQ(P::DosLoadModule(failName, sizeof failName, name, &h), P::ERROR_FILE_NOT_FOUND) << name;
    // A failed load also clears the handle it was given, here preset to 123.
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(std::strncmp(failName, name, 7), 0);
    EXPECT_LT(std::strlen(failName), sizeof failName);
  }
}

TEST_F(Binding, LookupsNeedALoadedModuleAndAProvidedEntry) {
  void* address = reinterpret_cast<void*>(1);
  // Handle 99 never came from a load. The output address is cleared even though the lookup fails.
  EXPECT_EQ(P::DosQueryProcAddr(99, P::kOrdWinAlarm, nullptr, &address), P::ERROR_INVALID_HANDLE);
  EXPECT_EQ(address, nullptr);
  // Only this test's load holds the module (the handle stays valid while
  // any load does).
  SysUtils::ReleasePresentationServices();
  P::ModuleHandle h = 0;
  ASSERT_EQ(P::DosLoadModule(nullptr, 0, P::kPmShapiModule, &h), P::NO_ERROR);
  // A loaded module still answers ERROR_PROC_NOT_FOUND for an ordinal until an entry is provided
  // for it.
  EXPECT_EQ(P::DosQueryProcAddr(h, P::kOrdPrfQueryProfileInt, nullptr, &address), P::ERROR_PROC_NOT_FOUND);
  // The provided entry is registered under a lower-case module name, and the lookup still finds
  // it.
  ASSERT_TRUE(P::ProvideBoundEntry("pmshapi", P::kOrdPrfQueryProfileInt, reinterpret_cast<void*>(&FakeProfileInt)));
  EXPECT_EQ(P::DosQueryProcAddr(h, P::kOrdPrfQueryProfileInt, nullptr, &address), P::NO_ERROR);
  EXPECT_EQ(address, reinterpret_cast<void*>(&FakeProfileInt));
  // Switching the entry off hides it from lookups even though it is still provided.
  P::SetBoundEntryAvailable(P::kPmShapiModule, P::kOrdPrfQueryProfileInt, false);
  EXPECT_EQ(P::DosQueryProcAddr(h, P::kOrdPrfQueryProfileInt, nullptr, &address), P::ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(P::DosFreeModule(h), P::NO_ERROR);
  // Freed: the handle no longer answers.
  EXPECT_EQ(P::DosQueryProcAddr(h, P::kOrdPrfQueryProfileString, nullptr, &address), P::ERROR_INVALID_HANDLE);
  // A second free of an already freed handle is rejected.
  EXPECT_EQ(P::DosFreeModule(h), P::ERROR_INVALID_HANDLE);
  // Providing an entry for a module outside the built-in table is refused.
  EXPECT_FALSE(P::ProvideBoundEntry("NOSUCH", 1, reinterpret_cast<void*>(&FakeProfileInt)));
}

// Supplies the string tables before binding; the bound loader is then expected to be
// LoadStringFromTables itself.
TEST_F(Binding, StartUpBindsTheStringLoaderAndTheAlarm) {
  SysUtils::ProvideStringTables();
  SysUtils::BindPresentationServices();
  EXPECT_NE(SysUtils::PmWinModuleHandle, 0u);
  EXPECT_NE(SysUtils::PmShapiModuleHandle, 0u);
  EXPECT_EQ(SysUtils::BoundWinLoadString, &SysUtils::LoadStringFromTables);
  EXPECT_NE(SysUtils::BoundWinAlarm, nullptr);
  // In the utilities' table, 65439 is "Application Error".
  EXPECT_EQ(SysUtils::LoadResourceString(65439).View(), "Application Error");
}

TEST_F(Binding, AbsentWindowSystemLeavesEveryEntryNilAndTextsEmpty) {
  // With the window-system module hidden, every entry from it stays null while the other module
  // still binds. LoadResourceString then yields empty text, and Beep returns 0.
  P::SetBoundModuleAvailable(P::kPmWinModule, false);
  SysUtils::BindPresentationServices();
  EXPECT_EQ(SysUtils::PmWinModuleHandle, 0u);
  EXPECT_EQ(SysUtils::BoundWinLoadString, nullptr);
  EXPECT_EQ(SysUtils::BoundWinCreateMsgQueue, nullptr);
  EXPECT_EQ(SysUtils::BoundWinInitialize, nullptr);
  EXPECT_EQ(SysUtils::BoundWinMessageBox, nullptr);
  EXPECT_EQ(SysUtils::BoundWinAlarm, nullptr);
  EXPECT_NE(SysUtils::PmShapiModuleHandle, 0u);
  EXPECT_EQ(SysUtils::LoadResourceString(65437).View(), "");
  EXPECT_EQ(SysUtils::Beep(), 0u);
}

TEST_F(Binding, OneEntrySwitchedOffLeavesOnlyThatOneNil) {
  // The two switches act independently: one entry is off in one module, and the whole other module
  // is off.
  P::SetBoundEntryAvailable(P::kPmWinModule, P::kOrdWinLoadString, false);
  P::SetBoundModuleAvailable(P::kPmShapiModule, false);
  SysUtils::BindPresentationServices();
  EXPECT_NE(SysUtils::PmWinModuleHandle, 0u);
  EXPECT_EQ(SysUtils::BoundWinLoadString, nullptr);
  EXPECT_NE(SysUtils::BoundWinAlarm, nullptr);
  EXPECT_EQ(SysUtils::PmShapiModuleHandle, 0u);
  EXPECT_EQ(SysUtils::BoundPrfQueryProfileString, nullptr);
  EXPECT_EQ(SysUtils::BoundPrfQueryProfileInt, nullptr);
  EXPECT_EQ(SysUtils::LoadResourceString(65437).View(), "");
}

TEST_F(Binding, BeepSoundsTheErrorAlarmOnTheDesktop) {
  // FakeAlarm takes the place of the real alarm before binding, so Beep reaches it; TearDown puts
  // the saved entry back.
  ASSERT_TRUE(P::ProvideBoundEntry(P::kPmWinModule, P::kOrdWinAlarm, reinterpret_cast<void*>(&FakeAlarm)));
  SysUtils::BindPresentationServices();
  EXPECT_EQ(SysUtils::Beep(), 77u);
  // Beep is expected to pass desktop 1 and style 2 to the alarm.
  EXPECT_EQ(alarmDesktop, 1u);
  EXPECT_EQ(alarmStyle, 2u);
}

}  // namespace
