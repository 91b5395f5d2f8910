// The pop-up screen: a temporary full screen that shows a message over
// whatever the program displays, and gives the screen back afterwards.
//
// On a terminal the pop-up borrows the program's console when the program
// is drawing on the terminal (its cells are saved and redrawn at the end),
// else it opens the controlling terminal for the time of the pop-up. A
// process without a terminal (or run with TAVRIL_CONSOLE=memory) has no
// pop-up screen.
#pragma once

#include "runtime/platform/cell_console.h"

namespace System::Platform {

// Opens the pop-up and returns the console to draw on; nil when there is no
// screen for one. Pop-ups do not nest: while one is open the next call
// answers nil.
CellConsole* VioPopUp();

// Closes the pop-up and gives the screen back.
void VioEndPopUp();

// For tests: the console VioPopUp hands out instead of a terminal (it is
// used as it is and not restored); nil goes back to the terminal.
void SetPopUpConsole(CellConsole* console);

}  // namespace System::Platform
