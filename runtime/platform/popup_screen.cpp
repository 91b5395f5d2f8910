/*
 * Hands out one pop-up console at a time and gives the screen back when the pop-up ends. VioPopUp
 * picks the test console if one is set. Otherwise it borrows the program's terminal console after
 * saving its cells, cursor and cursor shape, or it opens the controlling terminal unless the
 * environment asks for memory mode. VioEndPopUp redraws the saved state on a borrowed console and
 * resets the shared state.
 */
#include "runtime/platform/popup_screen.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "runtime/platform/terminal_console.h"
#include "runtime/platform/terminal_modes.h"

namespace System::Platform {

namespace {

CellConsole* testConsole = nullptr;
std::atomic<bool> popUpOpen{false};

// The pop-up in progress.
struct PopUpState {
  CellConsole* console = nullptr;
  std::unique_ptr<TerminalConsole> ownTerminal;  // opened for the pop-up
  bool borrowed = false;                         // the program's console, saved below
  std::vector<Cell> savedCells;
  std::uint16_t savedColumn = 0;
  std::uint16_t savedRow = 0;
  CursorShape savedShape;
};
PopUpState state;

bool HeadlessByChoice() {
  const char* choice = std::getenv("TAVRIL_CONSOLE");
  return choice && std::strcmp(choice, "memory") == 0;
}

}  // namespace

CellConsole* VioPopUp() {
  // exchange sets the flag and returns its old value, so only one caller gets past while a pop-up
  // is open.
  if (popUpOpen.exchange(true)) return nullptr;
  state = PopUpState{};
  if (testConsole) {
    state.console = testConsole;
  } else if (TerminalModeActive()) {
    // The program draws on the terminal: take its screen over for a while.
    CellConsole& console = ActiveConsole();
    state.console = &console;
    state.borrowed = true;
    state.savedCells = console.Cells();
    console.GetCursor(&state.savedColumn, &state.savedRow);
    state.savedShape = console.GetCursorShape();
  } else if (!HeadlessByChoice()) {
    state.ownTerminal = TerminalConsole::Open();
    state.console = state.ownTerminal.get();
  }
  if (!state.console) {
    // There is no screen, so the flag is cleared and a later call can try again.
    popUpOpen = false;
    return nullptr;
  }
  return state.console;
}

void VioEndPopUp() {
  if (!popUpOpen) return;
  if (state.borrowed) {
    CellConsole& console = *state.console;
    // Writes back only as many cells as both the saved copy and the current screen hold, in case
    // the screen size changed meanwhile.
    const std::size_t n = state.savedCells.size() < console.Cells().size() ? state.savedCells.size()
                                                                            : console.Cells().size();
    console.WriteCells(0, 0, state.savedCells.data(), n);
    console.SetCursorShape(state.savedShape);
    console.SetCursor(state.savedColumn, state.savedRow);
    console.Flush();
  }
  // A terminal opened for the pop-up leaves its modes and closes.
  state = PopUpState{};
  popUpOpen = false;
}

void SetPopUpConsole(CellConsole* console) { testConsole = console; }

}  // namespace System::Platform
