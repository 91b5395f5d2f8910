// Program start: entry, the standard files, program arguments, and the
// helper a C++ main uses to start and end as a client program.
#pragma once
#include <cstdint>

#include "runtime/module_table.h"
#include "runtime/short_string.h"

namespace System {

extern std::uint8_t TextModeProgram;      // 0 for a window-system program, else 1
extern std::uint8_t CoprocessorPresent;   // from the device configuration
extern const char* ProgramEnvironment;    // "NAME=value" strings, an empty one ends them
extern const char* ProgramCommandLine;    // program name, NUL, argument text, NUL, NUL
extern std::uintptr_t ProgramModule;      // module handle of the program
extern std::uint8_t ThreadsStarted;       // set once a thread has been created
extern std::uint8_t DebuggerNotifications;  // 1 = raise the debugger notifications

// What the platform hands to a program's entry.
struct ProgramStartBlocks {
  std::uintptr_t module;
  const char* environment;
  const char* commandLine;  // the program's full path, NUL, sits right before it
};

// Registers the program: stack bounds for the stack check, the module
// table, the start blocks, the application type and the top-level frame.
void ProgramEntry(std::uint32_t stackSize, const ModuleDescriptor* descriptor, const ProgramStartBlocks& blocks);

// Opens the standard text files, tests and resets the coprocessor.
void InitializeSystem();

// Program arguments: runs of characters above 0x20 in the argument text.
std::uint32_t ArgumentCount();
// Argument n (0: the program's full path); empty when there is none.
void ArgumentText(std::uint32_t n, ShortString<255>* result);

// Builds the start blocks from a C++ main's arguments and the process
// environment (CP437 at this side), performs ProgramEntry and
// InitializeSystem. A client program's main calls it first and ends with
// HaltProgram:
//
//   int main(int argc, char** argv) {
//     System::StartProgram(argc, argv);
//     ...
//     System::HaltProgram(0);
//   }
void StartProgram(int argc, char** argv, const ModuleDescriptor* descriptor = nullptr,
                  std::uint32_t stackSize = 0);

}  // namespace System
