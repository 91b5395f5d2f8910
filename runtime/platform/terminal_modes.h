// The terminal's modes while a console program uses it: raw input, the
// alternate screen, no auto-wrap, optional mouse reporting; and getting
// them back on every way out: an explicit leave, the process-end callbacks
// (normal end, runtime error, fatal signals whose handlers run them),
// SIGTERM, SIGHUP and SIGABRT (restore, then the default action), SIGTSTP
// (restore, stop; on SIGCONT enter again and ask for a redraw). SIGWINCH
// asks for a new size. Signal handlers only set flags and wake the reader
// through a pipe; the restore path itself uses only write and tcsetattr.
#pragma once

namespace System::Platform {

struct TerminalModeOptions {
  bool signalKeys = true;       // Ctrl-C and Ctrl-\ still raise SIGINT/SIGQUIT
  bool alternateScreen = true;  // draw on the alternate screen, leave the shell's screen alone
};

// Enters the console modes on the terminal `fd` (saving its settings the
// first time). False when fd is not a terminal.
bool EnterTerminalMode(int fd, const TerminalModeOptions& options);
// Restores the saved settings and the normal screen; nothing when not
// entered. Safe to call from a signal handler.
void LeaveTerminalMode();
bool TerminalModeActive();

// Mouse reporting (press, release, motion with a button held, SGR
// coordinates); remembered so that a resume switches it on again.
void SetTerminalMouseReporting(bool on);

// Read end of the pipe that signal handlers write to; -1 before the first
// EnterTerminalMode.
int TerminalWakeFd();
// Drains the wake pipe.
void DrainTerminalWake();
// True once after SIGWINCH / after the modes were entered again (resume):
// the size must be read again / the whole screen drawn again.
bool TakeTerminalResize();
bool TakeTerminalRedraw();

}  // namespace System::Platform
