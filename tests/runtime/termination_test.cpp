#include "runtime/termination.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/exit_procedures.h"
#include "runtime/heap.h"
#include "runtime/line_table.h"
#include "runtime/module_table.h"
#include "runtime/runtime_errors.h"
#include "runtime/runtime_thread_variables.h"

namespace {

using System::ShortString;

std::string Report() {
  ShortString<255> r;
  System::FormatErrorReport(&r);
  return std::string(r.View());
}

struct ReportState : testing::Test {
  void TearDown() override {
    System::TerminationCode = 0;
    System::ErrorAddress = nullptr;
    System::ExceptionCode = 0;
  }
};

TEST_F(ReportState, ReportTextByteForByte) {
  struct Case {
    std::int32_t code;
    std::uintptr_t address;
    std::uint32_t exception;
    const char* text;
  } cases[] = {
      {201, 0x0001A2F4, 0, "Runtime error 201 at 0001A2F4 TID=1.\r\n"},
      {-5, 0x10, 0, "Runtime error -5 at 00000010 TID=1.\r\n"},
      {216, 0xFFFFFFFF, 0xC0000005, "Runtime error 216 at FFFFFFFF (Exception C0000005) TID=1.\r\n"},
      {200, 0x7F0012345678ull, 0, "Runtime error 200 at 00007F0012345678 TID=1.\r\n"},
  };
  for (const Case& c : cases) {
    System::TerminationCode = c.code;
    System::ErrorAddress = reinterpret_cast<const void*>(c.address);
    System::ExceptionCode = c.exception;
    EXPECT_EQ(Report(), c.text);
  }
}

// A module with a line table; its "code" is a static array so that its
// addresses are real and above every other module's base.
alignas(16) unsigned char fakeCode[4096];
// The line table sits next to the descriptor: it is reached by a 32-bit
// offset from it.
struct FakeModuleData {
  System::ModuleDescriptor descriptor;
  unsigned char tv[8];
  unsigned char lines[256];
};
FakeModuleData fakeModule;

void RegisterFakeModule() {
  static bool done = false;
  if (done) return;
  done = true;
  System::LineTableBuilder b;
  b.BeginFile("MAIN");
  b.AddPosition(10, 0);
  b.AddPosition(27, 0x100);
  b.AddPosition(28, 0x120);
  b.BeginFile("UNIT2");
  // Running values carry across files: lines only grow.
  EXPECT_TRUE(b.AddPosition(40, 0x300));
  EXPECT_TRUE(b.AddPosition(41, 0x340));
  std::vector<unsigned char> table = b.Finish();
  ASSERT_LE(table.size(), sizeof fakeModule.lines);
  std::memcpy(fakeModule.lines, table.data(), table.size());
  fakeModule.descriptor.templateStart = fakeModule.tv;
  fakeModule.descriptor.templateEnd = fakeModule.tv + sizeof fakeModule.tv;
  fakeModule.descriptor.codeBase = fakeCode;
  fakeModule.descriptor.lineTableOffset = static_cast<std::int32_t>(
      fakeModule.lines -
      reinterpret_cast<const unsigned char*>(&fakeModule.descriptor.lineTableOffset));
  // The offset is 32-bit: the table must be close enough to the descriptor.
  ASSERT_EQ(reinterpret_cast<const unsigned char*>(&fakeModule.descriptor.lineTableOffset) +
                fakeModule.descriptor.lineTableOffset,
            fakeModule.lines);
  System::LibraryEntry(&fakeModule.descriptor, 0);
}

TEST_F(ReportState, ReportShowsTheSourceLine) {
  RegisterFakeModule();
  if (HasFatalFailure()) return;
  System::TerminationCode = 201;
  System::ErrorAddress = fakeCode + 0x105;
  std::string r = Report();
  EXPECT_NE(r.find(" (MAIN#27) TID=1.\r\n"), std::string::npos) << r;
}

TEST(FindSourceLine, DecodingRules) {
  RegisterFakeModule();
  if (HasFatalFailure()) return;
  struct Case {
    std::uint32_t offset;
    bool found;
    std::uint32_t line;
    const char* file;
    std::uint32_t start;
  } cases[] = {
      {0x000, true, 10, "MAIN", 0x000},
      {0x0FF, true, 10, "MAIN", 0x000},
      {0x100, true, 27, "MAIN", 0x100},
      {0x11F, true, 27, "MAIN", 0x100},
      // 1 to 10 bytes before the next file's first position: found, with
      // the remembered line and the current file's name.
      {0x2F6, true, 28, "UNIT2", 0x120},
      {0x2FF, true, 28, "UNIT2", 0x120},
      // 11 or more bytes away with a file change in between: not found.
      {0x2F5, false, 0, "", 0},
      {0x200, false, 0, "", 0},
      {0x300, true, 40, "UNIT2", 0x300},
      {0x33F, true, 40, "UNIT2", 0x300},
      // Beyond the last position the end record ends the search.
      {0x341, false, 0, "", 0},
  };
  for (const Case& c : cases) {
    std::uint32_t line = 0xDEAD;
    ShortString<255> name("untouched");
    const void* start = System::FindSourceLine(&line, &name, fakeCode + c.offset);
    SCOPED_TRACE(c.offset);
    if (c.found) {
      EXPECT_EQ(start, fakeCode + c.start);
      EXPECT_EQ(line, c.line);
      EXPECT_EQ(name.View(), c.file);
    } else {
      EXPECT_EQ(start, nullptr);
      EXPECT_EQ(line, 0xDEADu);
      EXPECT_EQ(name.View(), "untouched");
    }
  }
}

TEST(LineTableBuilder, EncodesWithTheShortestRecords) {
  System::LineTableBuilder b;
  b.BeginFile("A");
  EXPECT_TRUE(b.AddPosition(0, 0));       // delta (1, 1): one byte 0x41
  EXPECT_TRUE(b.AddPosition(0, 60));      // delta (0, 60) = 0x3C collides: long form
  EXPECT_TRUE(b.AddPosition(70000, 61));  // line delta above 16 bits: 0x3E first
  EXPECT_FALSE(b.AddPosition(5, 100));    // lines never go back
  std::vector<unsigned char> t = b.Finish();
  std::vector<unsigned char> want = {0x3F, 1, 'A' ^ System::kLineTableNameMask,
                                     0x41,
                                     0x3D, 0, 0, 60, 0, 0, 0,
                                     0x3E, 0xFF, 0xFF,
                                     0x3D, 0x71, 0x11, 1, 0, 0, 0,
                                     0x3C};
  EXPECT_EQ(t, want);
}

// ---- program ends, in child processes ----

void WriteErr(const char* s) { std::fputs(s, stderr); }

TEST(TerminationDeathTest, HaltWritesNothingAndExitsWithTheCode) {
  EXPECT_EXIT(System::HaltProgram(3), testing::ExitedWithCode(3), "^$");
}

void ExitA() { WriteErr("A"); }
void ExitB() { WriteErr("B"); }
void ExitC() {
  WriteErr("C");
  System::TerminationCode = 7;  // exit procedures may change the code
}
void ExitClearsError() {
  WriteErr("X");
  System::ErrorAddress = nullptr;
}

TEST(TerminationDeathTest, ExitProceduresRunInReverseOrderAndMayChangeTheCode) {
  EXPECT_EXIT(
      {
        System::AddExitProcedure(ExitA);
        System::AddExitProcedure(ExitB);
        System::AddExitProcedure(ExitC);
        System::HaltProgram(0);
      },
      testing::ExitedWithCode(7), "^CBA$");
}

TEST(TerminationDeathTest, ClearingErrorAddressSuppressesTheReportButNotTheCode) {
  EXPECT_EXIT(
      {
        System::AddExitProcedure(ExitClearsError);
        System::RaiseRuntimeError(201);
      },
      testing::ExitedWithCode(201), "^X$");
}

// A hand-chained exit procedure (the unit idiom) next to recorded ones.
System::ExitProc savedExit = nullptr;
void ChainedExit() {
  System::ExitProcedure = savedExit;
  WriteErr("H");
}

TEST(TerminationDeathTest, HandChainedAndRecordedProceduresInterleave) {
  EXPECT_EXIT(
      {
        System::AddExitProcedure(ExitA);
        savedExit = System::ExitProcedure;
        System::ExitProcedure = ChainedExit;
        System::AddExitProcedure(ExitB);
        System::HaltProgram(0);
      },
      testing::ExitedWithCode(0), "^BHA$");
}

void ExitRaises() {
  WriteErr("R");
  System::RaiseRuntimeError(202);
}

TEST(TerminationDeathTest, RuntimeErrorInAnExitProcedureRunsTheRemainingOnes) {
  EXPECT_EXIT(
      {
        System::AddExitProcedure(ExitA);
        System::AddExitProcedure(ExitRaises);
        System::AddExitProcedure(ExitB);
        System::HaltProgram(1);
      },
      testing::ExitedWithCode(202), "^BRARuntime error 202 at [0-9A-F]+ TID=1\\.\r\n$");
}

const void* volatile expectedAddress = nullptr;
void PrintErrorAddress() {
  std::fputs(System::ErrorAddress == expectedAddress ? "same|" : "different|", stderr);
}

// Calls RaiseRuntimeError(200) from a known place: the address right after
// the call instruction is recorded first. RaiseRuntimeError does not
// return, so the stack is not restored.
[[noreturn]] void RaiseAtKnownAddress() {
  void (*fn)(std::int32_t) = System::RaiseRuntimeError;
  asm volatile(
      "lea 1f(%%rip), %%rax\n\t"
      "mov %%rax, %0\n\t"
      "sub $256, %%rsp\n\t"
      "and $-16, %%rsp\n\t"
      "mov $200, %%edi\n\t"
      "call *%1\n"
      "1: ud2"
      : "=m"(expectedAddress)
      : "r"(fn)
      : "rax", "rdi", "memory");
  __builtin_unreachable();
}

TEST(TerminationDeathTest, ErrorAddressIsTheReturnAddressOfTheCall) {
  EXPECT_EXIT(
      {
        System::ExitProcedure = PrintErrorAddress;
        RaiseAtKnownAddress();
      },
      testing::ExitedWithCode(200), "^same\\|Runtime error 200 at [0-9A-F]+ TID=1");
}

TEST(TerminationDeathTest, ErrorIndicesWithoutHookBecomeRuntimeErrors) {
  struct Case {
    std::uint32_t index;
    int code;
  } cases[] = {{1, 203}, {2, 204}, {3, 200}, {4, 201}, {5, 215}, {6, 207}, {7, 200}, {8, 205}, {9, 206}, {10, 219},
               {0x81, 203}};  // only the low 7 bits count
  for (const Case& c : cases) {
    EXPECT_EXIT(System::ReportErrorIndex(c.index, reinterpret_cast<const void*>(0x1234)),
                testing::ExitedWithCode(c.code),
                "^Runtime error " + std::to_string(c.code) + " at 00001234 TID=1\\.\r\n$");
  }
  EXPECT_EXIT(
      {
        System::RuntimeThreadVars().pendingIoError = 2;
        System::ReportErrorIndex(0, reinterpret_cast<const void*>(0x10));
      },
      testing::ExitedWithCode(2), "^Runtime error 2 at 00000010 TID=1\\.\r\n$");
}

}  // namespace
