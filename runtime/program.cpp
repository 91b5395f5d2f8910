/*
 * Sets up a client program's start state: StartProgram packs the environment, the program path and
 * a CP437 command line into one allocated block, ProgramEntry records those blocks and registers
 * the program, and InitializeSystem opens the standard text files and reads the coprocessor
 * setting. The exported variables hold that state for the rest of the runtime. ArgumentCount and
 * ArgumentText read only ProgramCommandLine, and argument 0 depends on the block layout
 * StartProgram builds, with a 0 byte before the path and the path's own 0 right before the command
 * line. Until the start blocks are set, both routines report no arguments.
 */
#include "runtime/program.h"

#include <cstring>

#include "runtime/exception_frames.h"
#include "runtime/exit_procedures.h"
#include "runtime/exports.h"
#include "runtime/fpu_control.h"
#include "runtime/heap.h"
#include "runtime/platform/codepage.h"
#include "runtime/platform/environment.h"
#include "runtime/platform/process.h"
#include "runtime/platform/system_info.h"
#include "runtime/text_file.h"

namespace System {

std::uint8_t TextModeProgram = 0;
std::uint8_t CoprocessorPresent = 0;
const char* ProgramEnvironment = nullptr;
const char* ProgramCommandLine = nullptr;
std::uintptr_t ProgramModule = 0;
std::uint8_t ThreadsStarted = 0;
std::uint8_t DebuggerNotifications = 0;

void ProgramEntry(std::uint32_t stackSize, const ModuleDescriptor* descriptor, const ProgramStartBlocks& blocks) {
  Platform::ThreadInfoBlock* tib = Platform::CurrentThreadInfo();
  // Example: stackEnd 0x100000 and stackSize 0x10000 give 0xF0000, taken only if it lies above the
  // current stackBase.
  if (stackSize && tib->stackEnd) {
    char* base = static_cast<char*>(tib->stackEnd) - stackSize;
    // Never claim more stack than the thread really has.
    if (base > static_cast<char*>(tib->stackBase)) tib->stackBase = base;
  }
  // The descriptor is registered only when one is given and the module table opens.
  if (OpenModuleTable() && descriptor) RegisterModule(descriptor);
  ProgramModule = blocks.module;
  ProgramEnvironment = blocks.environment;
  ProgramCommandLine = blocks.commandLine;
  std::uint32_t type = 0;
  const char* program = blocks.commandLine ? blocks.commandLine : "";
  // The first string of the command line (the program name) is queried; a type with both low bits
  // set gives 0, anything else, or a failed query, gives 1.
  TextModeProgram = (Platform::DosQueryAppType(program, &type) == 0 && (type & 3) == 3) ? 0 : 1;
  InstallProgramTopLevelFrame();
}

namespace {
void CloseStandardFiles() {
  TextClose(&StandardInput);
  TextClose(&StandardOutput);
}
}  // namespace

void InitializeSystem() {
  TextAssignZ(&StandardInput, "");
  TextOpenRead(&StandardInput);
  TextAssignZ(&StandardOutput, "");
  TextOpenWrite(&StandardOutput);
  // Replaces whatever ExitProcedure held with the routine that closes both standard files.
  ExitProcedure = CloseStandardFiles;
  std::uint8_t present = 0;
  Platform::DosDevConfig(&present, Platform::DEVINFO_COPROCESSOR);
  CoprocessorPresent = present;
  ResetCoprocessor();
}

namespace {
// The argument text: after the program name's terminator.
const char* ArgumentTextStart() {
  if (!ProgramCommandLine) return nullptr;
  // Skips the program name and its terminating 0.
  return ProgramCommandLine + std::strlen(ProgramCommandLine) + 1;
}

// Every control character and the space separate arguments; 0 ends the text.
bool IsSeparator(unsigned char c) { return c >= 0x01 && c <= 0x20; }
}  // namespace

std::uint32_t ArgumentCount() {
  const char* p = ArgumentTextStart();
  if (!p) return 0;
  std::uint32_t n = 0;
  // Counts runs of non-separators, e.g. "  a  bc\t" gives 2.
  while (*p) {
    while (*p && IsSeparator(static_cast<unsigned char>(*p))) ++p;
    if (!*p) break;
    ++n;
    while (*p && !IsSeparator(static_cast<unsigned char>(*p))) ++p;
  }
  return n;
}

void ArgumentText(std::uint32_t n, ShortString<255>* result) {
  result->Clear();
  if (!ProgramCommandLine) return;
  if (n == 0) {
    // The program's full path ends right before the command-line block.
    const char* end = ProgramCommandLine - 1;  // its terminating 0
    const char* start = end;
    while (start[-1] != '\0') --start;
    result->Assign(std::string_view(start, static_cast<std::size_t>(end - start)));
    return;
  }
  const char* p = ArgumentTextStart();
  // i numbers the arguments from 1; running out of text before n leaves the result empty.
  for (std::uint32_t i = 1;; ++i) {
    while (*p && IsSeparator(static_cast<unsigned char>(*p))) ++p;
    if (!*p) return;
    const char* start = p;
    while (*p && !IsSeparator(static_cast<unsigned char>(*p))) ++p;
    if (i == n) {
      result->Assign(std::string_view(start, static_cast<std::size_t>(p - start)));
      return;
    }
  }
}

void StartProgram(int argc, char** argv, const ModuleDescriptor* descriptor, std::uint32_t stackSize) {
  // Environment block, then the program's full path, then the command-line
  // block: "name\0args\0\0". All text in CP437.
  char path[1024];
  std::uint32_t pathLen = Platform::QueryProgramPath(path, sizeof path);
  std::size_t envLen = Platform::EnvironmentBlock(nullptr, 0);
  std::size_t argLen = 0;
  for (int i = 0; i < argc; ++i) argLen += std::strlen(argv[i]) + 1;
  // A leading 0, the environment, the path and its 0, every argument's UTF-8 length plus one byte
  // each, and three more bytes.
  std::size_t total = envLen + 1 + pathLen + 1 + argLen + 3;
  // When the size does not fit the 32-bit allocation, the arguments are dropped and the command
  // line consists only of terminators.
  if (total > 0xFFFFFFF0u) total = envLen + 1 + pathLen + 1 + 3, argc = 0;
  auto* block = static_cast<char*>(AllocateMemory(static_cast<std::uint32_t>(total)));
  // Zero filling puts every terminator not written below in place.
  std::memset(block, 0, total);
  // A leading 0 byte ends the backward scan for the path even when the
  // environment is empty.
  std::size_t pos = 1;
  Platform::EnvironmentBlock(block + pos, envLen);
  pos += envLen;
  std::memcpy(block + pos, path, pathLen);
  pos += pathLen + 1;
  char* commandLine = block + pos;
  if (argc > 0) {
    // The name gets its own 0; the remaining arguments are joined by single spaces into one
    // argument text after it.
    std::size_t n = Platform::Utf8ToCp437(argv[0], std::strlen(argv[0]), block + pos, total - pos);
    pos += n + 1;
    for (int i = 1; i < argc; ++i) {
      if (i > 1) block[pos++] = ' ';
      pos += Platform::Utf8ToCp437(argv[i], std::strlen(argv[i]), block + pos, total - pos);
    }
  }
  // Both terminators are already 0.
  ProgramStartBlocks blocks{reinterpret_cast<std::uintptr_t>(Platform::ModuleOfProgram()), block + 1, commandLine};
  ProgramEntry(stackSize, descriptor, blocks);
  InitializeSystem();
}

// Publishes the start-state variables and routines under fixed ordinals and names.
TAVRIL_EXPORT(2294, "TextModeProgram", Variable, &TextModeProgram);
TAVRIL_EXPORT(2333, "CoprocessorPresent", Variable, &CoprocessorPresent);
TAVRIL_EXPORT(2198, "ProgramEnvironment", Variable, &ProgramEnvironment);
TAVRIL_EXPORT(2337, "ProgramCommandLine", Variable, &ProgramCommandLine);
TAVRIL_EXPORT(2292, "ProgramModule", Variable, &ProgramModule);
TAVRIL_EXPORT(2229, "ThreadsStarted", Variable, &ThreadsStarted);
TAVRIL_EXPORT(2216, "DebuggerNotifications", Variable, &DebuggerNotifications);
TAVRIL_EXPORT(2321, "ProgramEntry", Routine, &ProgramEntry);
TAVRIL_EXPORT(2147, "InitializeSystem", Routine, &InitializeSystem);
TAVRIL_EXPORT(2209, "ArgumentCount", Routine, &ArgumentCount);
TAVRIL_EXPORT(2151, "ArgumentText", Routine, &ArgumentText);

}  // namespace System
