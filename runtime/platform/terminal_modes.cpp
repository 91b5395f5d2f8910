// termios raw mode, the alternate screen and the signals that must leave or
// re-enter them.
#include "runtime/platform/terminal_modes.h"
#include "runtime/platform/signal_defaults.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "runtime/platform/process.h"

namespace System::Platform {

namespace {

constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
// Switched off in the reverse order from how kMouseOn switches them on.
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
constexpr char kEnterAlt[] = "\x1b[?1049h";
constexpr char kLeaveAlt[] = "\x1b[?1049l";
constexpr char kEnterCommon[] = "\x1b[?7l";                       // no auto-wrap
constexpr char kLeaveCommon[] = "\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h";  // colours, wrap, cursor shape and visibility

// Shared by normal code and the signal handlers, hence the atomic flags; wake is set before any
// handler is installed.
struct State {
  std::atomic<int> fd{-1};
  std::atomic<bool> saved{false};
  std::atomic<bool> active{false};
  // Cleared only by LeaveTerminalMode, so a stop followed by a resume can tell whether to enter
  // again.
  std::atomic<bool> wanted{false};  // entered by the program (kept while suspended)
  std::atomic<bool> mouse{false};
  std::atomic<bool> resize{false};
  std::atomic<bool> redraw{false};
  std::atomic<bool> alternate{true};
  std::atomic<bool> signalKeys{true};
  int wake[2] = {-1, -1};
  termios original{};
};

// One state for the process: only one terminal's modes can be entered at a time.
State state;

// Uses only write, so the signal handlers can call it.
void WriteAll(int fd, const char* s, std::size_t n) {
  while (n) {
    ssize_t k = write(fd, s, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      return;
    }
    s += k;
    n -= static_cast<std::size_t>(k);
  }
}

void WriteText(int fd, const char* s) { WriteAll(fd, s, std::strlen(s)); }

// The pipe is non-blocking: when it is full the write fails and is ignored, and the reader still
// wakes because bytes are pending.
void Wake() {
  if (state.wake[1] >= 0) {
    const char b = 1;
    ssize_t r = write(state.wake[1], &b, 1);
    (void)r;
  }
}

// Raw input: no line editing or echo, no CR/LF translation, no output
// processing, reads that never wait (the reader polls).
bool ApplyRaw(int fd) {
  // Built from the saved settings every time, so each resume applies the same raw mode.
  termios t = state.original;
  t.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON | ISTRIP | BRKINT | PARMRK));
  t.c_oflag &= static_cast<tcflag_t>(~OPOST);
  t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL | IEXTEN));
  if (state.signalKeys.load()) {
    t.c_lflag |= ISIG;
  } else {
    t.c_lflag &= static_cast<tcflag_t>(~ISIG);
  }
  t.c_cflag |= CS8;
  // VMIN and VTIME of zero make read return at once with whatever is there.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  // TCSAFLUSH also discards input typed before the switch.
  return tcsetattr(fd, TCSAFLUSH, &t) == 0;
}

// Does nothing when no terminal is recorded or the modes are already on. The redraw flag and wake
// make the reader repaint; this serves both the first entry and each resume.
void EnterAgain() {
  const int fd = state.fd.load();
  if (fd < 0 || state.active.load()) return;
  ApplyRaw(fd);
  if (state.alternate.load()) WriteText(fd, kEnterAlt);
  WriteText(fd, kEnterCommon);
  if (state.mouse.load()) WriteText(fd, kMouseOn);
  state.active.store(true);
  state.redraw.store(true);
  Wake();
}

// With the default action restored, raise terminates or stops the process as that signal normally
// would.
void RestoreDefaultAndRaise(int sig) {
  RestoreDefaultSignalAction(sig);
  raise(sig);
}

// Gives the terminal its settings back; the program still wants the
// console modes (a stop keeps them wanted for the resume).
void Restore() {
  // The exchange lets only one caller restore, even when a handler interrupts normal code. Mouse
  // reporting goes off before the screen is left, the reverse of EnterAgain.
  if (!state.active.exchange(false)) return;
  const int fd = state.fd.load();
  if (state.mouse.load()) WriteText(fd, kMouseOff);
  WriteText(fd, kLeaveCommon);
  if (state.alternate.load()) WriteText(fd, kLeaveAlt);
  if (state.saved.load()) tcsetattr(fd, TCSAFLUSH, &state.original);
}

void OnEndSignal(int sig) {
  // The terminal is given back first, so the process-end callbacks and the default action find it
  // restored.
  const int saved = errno;
  LeaveTerminalMode();
  RunProcessEndCallbacks();
  RestoreDefaultAndRaise(sig);
  errno = saved;
}

void OnStop(int sig);

// SA_RESTART resumes interrupted system calls; the empty mask blocks no other signals during the
// handler.
void InstallHandler(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

void OnStop(int sig) {
  const int saved = errno;
  const bool was = state.active.load();
  Restore();
  // When the process continues, raise returns; the handler is installed again because the default
  // was put in its place, and the modes come back only if they were active and still wanted.
  RestoreDefaultAndRaise(sig);  // stops here until SIGCONT
  InstallHandler(sig, OnStop);
  if (was && state.wanted.load()) EnterAgain();
  errno = saved;
}

void OnContinue(int) {
  const int saved = errno;
  // Resumed after a stop the program did not see (SIGSTOP): the shell may
  // have reset the terminal. Only the foreground may change it.
  const int fd = state.fd.load();
  // When the modes are still active, only the termios settings are applied again and a redraw is
  // asked for; otherwise they are entered in full.
  if (state.wanted.load() && fd >= 0 && tcgetpgrp(fd) == getpgrp()) {
    if (state.active.load()) {
      ApplyRaw(fd);
      state.redraw.store(true);
      Wake();
    } else {
      EnterAgain();
    }
  }
  errno = saved;
}

void OnResize(int) {
  const int saved = errno;
  // Only a flag is set here; the console reads the size later in HandleSignals.
  state.resize.store(true);
  Wake();
  errno = saved;
}

void LeaveAtProcessEnd() { LeaveTerminalMode(); }

void InstallOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  // Runs once per process; without a pipe both ends are -1 and TerminalWakeFd reports -1.
  if (pipe2(state.wake, O_NONBLOCK | O_CLOEXEC) != 0) state.wake[0] = state.wake[1] = -1;
  AddProcessEndCallback(LeaveAtProcessEnd);
  for (int sig : {SIGTERM, SIGHUP, SIGABRT}) InstallHandler(sig, OnEndSignal);
  InstallHandler(SIGTSTP, OnStop);
  InstallHandler(SIGCONT, OnContinue);
  InstallHandler(SIGWINCH, OnResize);
}

}  // namespace

bool EnterTerminalMode(int fd, const TerminalModeOptions& options) {
  // Already active: the new options are ignored.
  if (state.active.load()) return true;
  if (!isatty(fd)) return false;
  // The settings are saved again when a different fd is used, so a restore returns that terminal's
  // own settings.
  if (!state.saved.load() || state.fd.load() != fd) {
    if (tcgetattr(fd, &state.original) != 0) return false;
    state.saved.store(true);
  }
  state.alternate.store(options.alternateScreen);
  state.signalKeys.store(options.signalKeys);
  state.fd.store(fd);
  InstallOnce();
  state.wanted.store(true);
  EnterAgain();
  return true;
}

void LeaveTerminalMode() {
  // wanted is cleared first, so a SIGCONT during the restore does not enter the modes again.
  state.wanted.store(false);
  Restore();
}

bool TerminalModeActive() { return state.active.load(); }

void SetTerminalMouseReporting(bool on) {
  // Setting the same value again writes nothing; while not active the value is only remembered for
  // EnterAgain.
  if (state.mouse.exchange(on) == on) return;
  if (state.active.load()) WriteText(state.fd.load(), on ? kMouseOn : kMouseOff);
}

int TerminalWakeFd() { return state.wake[0]; }

void DrainTerminalWake() {
  char buf[64];
  // Reads until the non-blocking pipe is empty, so poll stops reporting it.
  while (state.wake[0] >= 0 && read(state.wake[0], buf, sizeof buf) > 0) {
  }
}

// The exchange reports each flag once and resets it.
bool TakeTerminalResize() { return state.resize.exchange(false); }
bool TakeTerminalRedraw() { return state.redraw.exchange(false); }

}  // namespace System::Platform
