// A client program of TAVRIL32: starts and ends the way every program of
// the library does, and shows the runtime's start-up and termination at
// work: program arguments, thread variables, exit procedures and the
// runtime-error report with its source position.
//
//   tavril-demo                 lists its arguments and ends normally
//   tavril-demo --halt N        ends with exit code N
//   tavril-demo --error N       ends with runtime error N
//   tavril-demo --heap          allocates, releases and reports the heap
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/exit_procedures.h"
#include "runtime/heap.h"
#include "runtime/line_table.h"
#include "runtime/platform/environment.h"
#include "runtime/program.h"
#include "runtime/termination.h"
#include "runtime/text_file.h"

using namespace System;

namespace {

// The program's thread variables (their template) and its module.
struct DemoThreadVars {
  std::uint32_t linesWritten;
};
DemoThreadVars demoTemplate{};

struct DemoModule {
  ModuleDescriptor descriptor;
};
DemoModule demoModule;
std::vector<unsigned char> demoLines;

void Say(std::string_view text) {
  TextWriteChars(&StandardOutput, text.data(), static_cast<std::uint32_t>(text.size()));
  TextWriteChars(&StandardOutput, "\r\n", 2);
  ThreadVariable(&demoTemplate)->linesWritten++;
}

void SayNumber(std::string_view label, std::int64_t value) {
  ShortString<255> s(label);
  AppendDecimal(&s, value);
  Say(s.View());
}

// Exit procedures run in reverse order of installation.
void FirstInstalled() { Say("exit procedure installed first: runs last"); }
void SecondInstalled() {
  Say("exit procedure installed second: runs first");
  SayNumber("  lines written by this thread: ", ThreadVariable(&demoTemplate)->linesWritten);
  if (ErrorAddress) SayNumber("  ending with runtime error ", TerminationCode);
}

// The line of the RaiseRuntimeError call below.
constexpr std::uint32_t kFailLine = __LINE__ + 4;

[[noreturn]] __attribute__((noinline)) void FailWith(std::int32_t code) {
  asm volatile("" ::: "memory");
  RaiseRuntimeError(code);  // the report points at this line
}

// A line table for FailWith, so that the report names the source line.
void DescribeDemoModule() {
  const char* base = static_cast<const char*>(Platform::ModuleOfProgram());
  auto start = static_cast<std::uint32_t>(reinterpret_cast<const char*>(&FailWith) - base);
  LineTableBuilder lines;
  lines.BeginFile("RUNTIME_DEMO.CPP");
  lines.AddPosition(kFailLine, start);
  lines.AddPosition(kFailLine + 1, start + 256);
  demoLines = lines.Finish();
  demoModule.descriptor.templateStart = &demoTemplate;
  demoModule.descriptor.templateEnd = &demoTemplate + 1;
  demoModule.descriptor.codeBase = base;
  std::ptrdiff_t offset = reinterpret_cast<const unsigned char*>(demoLines.data()) -
                          reinterpret_cast<const unsigned char*>(&demoModule.descriptor.lineTableOffset);
  // The descriptor reaches its line table by a 32-bit offset.
  demoModule.descriptor.lineTableOffset =
      (offset > INT32_MIN && offset < INT32_MAX) ? static_cast<std::int32_t>(offset) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  DescribeDemoModule();
  StartProgram(argc, argv, &demoModule.descriptor);

  AddExitProcedure(FirstInstalled);
  AddExitProcedure(SecondInstalled);

  ShortString<255> arg;
  ArgumentText(0, &arg);
  ShortString<255> line("program: ");
  line.Append(arg.View());
  Say(line.View());
  std::uint32_t count = ArgumentCount();
  SayNumber("arguments: ", count);
  for (std::uint32_t i = 1; i <= count; ++i) {
    ArgumentText(i, &arg);
    ShortString<255> s("  ");
    AppendDecimal(&s, i);
    s.Append(": ");
    s.Append(arg.View());
    Say(s.View());
  }

  for (std::uint32_t i = 1; i + 1 <= count; ++i) {
    ArgumentText(i, &arg);
    ShortString<255> value;
    ArgumentText(i + 1, &value);
    if (arg != "--halt" && arg != "--error") continue;
    std::string text(value.View());
    char* end = nullptr;
    long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || n < -2147483647L || n > 2147483647L) {
      ShortString<255> s(arg.View());
      s.Append(" needs a whole number, not \"");
      s.Append(value.View());
      s.Append('"');
      Say(s.View());
      HaltProgram(2);
    }
    if (arg == "--halt") {
      Say("halting");
      HaltProgram(static_cast<std::int32_t>(n));
    }
    if (arg == "--error") {
      Say("raising a runtime error");
      FailWith(static_cast<std::int32_t>(n));
    }
  }
  for (std::uint32_t i = 1; i <= count; ++i) {
    ArgumentText(i, &arg);
    if (arg == "--heap") {
      SayNumber("heap: available bytes ", AvailableMemory());
      std::vector<void*> blocks;
      for (int k = 0; k < 1000; ++k) blocks.push_back(AllocateMemory(static_cast<std::uint32_t>(16 + k % 200)));
      SayNumber("heap: chunks after 1000 allocations ", static_cast<std::int64_t>(HeapChunkCount()));
      for (int k = 0; k < 1000; ++k) ReleaseMemory(blocks[k], static_cast<std::uint32_t>(16 + k % 200));
      SayNumber("heap: chunks after releasing them ", static_cast<std::int64_t>(HeapChunkCount()));
    }
  }
  Say("normal end");
  HaltProgram(0);
}
