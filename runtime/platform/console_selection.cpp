// Which console the text-mode units use.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "runtime/platform/cell_console.h"
#include "runtime/platform/memory_console.h"
#include "runtime/platform/terminal_console.h"

namespace System::Platform {

namespace {

// A console set through SetActiveConsole overrides the default; it is not owned here.
CellConsole* installed = nullptr;

CellConsole& DefaultConsole() {
  // Built once, on first use. The "memory" setting skips the terminal; if TerminalConsole::Open
  // returns null, an 80x25 memory console is used instead.
  static std::unique_ptr<CellConsole> console = [] {
    std::unique_ptr<CellConsole> c;
    const char* choice = std::getenv("TAVRIL_CONSOLE");
    if (!choice || std::strcmp(choice, "memory") != 0) c = TerminalConsole::Open();
    if (!c) c = std::make_unique<MemoryConsole>(80, 25);
    return c;
  }();
  return *console;
}

}  // namespace

CellConsole& ActiveConsole() { return installed ? *installed : DefaultConsole(); }

// Passing nullptr makes ActiveConsole return the default console again.
void SetActiveConsole(CellConsole* console) { installed = console; }

}  // namespace System::Platform
