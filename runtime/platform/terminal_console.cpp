// The terminal back end of the cell console.
#include "runtime/platform/terminal_console.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "runtime/platform/terminal_modes.h"
#include "runtime/platform/time.h"

namespace System::Platform {

namespace {

// Clamps a size to 1..255, the same range SetMode accepts; for example 300 becomes 255 and 0
// becomes 1.
std::uint16_t ClampSize(long n) { return static_cast<std::uint16_t>(n < 1 ? 1 : n > 255 ? 255 : n); }

// True only when the variable exists and is not empty, so an empty NO_COLOR does not count.
bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// True when the variable equals `a`, or `b` when `b` is given; an unset variable never matches.
bool EnvIs(const char* name, const char* a, const char* b = nullptr) {
  const char* v = std::getenv(name);
  return v && (std::strcmp(v, a) == 0 || (b && std::strcmp(v, b) == 0));
}

// Terminals without colour: dumb ones and the plain VT family.
bool MonochromeTerminal() {
  const char* term = std::getenv("TERM");
  if (!term || !*term || std::strcmp(term, "dumb") == 0) return true;
  // Only three characters are compared, so "vt100" and "vt220" both count as monochrome.
  return std::strncmp(term, "vt1", 3) == 0 || std::strncmp(term, "vt2", 3) == 0;
}

}  // namespace

// /dev/tty is tried first so the console still works when the standard handles are redirected;
// that fd is owned and closed by the destructor. The fallback needs both fd 0 and fd 1 to be
// terminals, but then reads and writes fd 0 alone and never closes it.
std::unique_ptr<TerminalConsole> TerminalConsole::Open() {
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) return std::make_unique<TerminalConsole>(fd, true);
  if (isatty(0) && isatty(1)) return std::make_unique<TerminalConsole>(0, false);
  return nullptr;
}

// The cells start at 80x25 and take the terminal's size only when QuerySize succeeds. COLORTERM
// picks true colour, but a monochrome TERM or a non-empty NO_COLOR overrides it; NO_COLOR keeps
// the mode's colour bits and only sets the burst-disable flag, which SetMode also reads as
// monochrome.
TerminalConsole::TerminalConsole(int fd, bool ownsFd) : CellConsole(80, 25), fd_(fd), ownsFd_(ownsFd) {
  std::uint16_t columns = 80, rows = 25;
  QuerySize(&columns, &rows);
  ResizeCells(columns, rows);
  if (EnvIs("COLORTERM", "truecolor", "24bit")) defaultColors_ = ColorRendering::TrueColor;
  if (MonochromeTerminal()) {
    mode_.colorBits = 0;
    mode_.type = VGMT_OTHER;
    defaultColors_ = ColorRendering::Monochrome;
  } else if (EnvSet("NO_COLOR")) {
    mode_.type = VGMT_OTHER | VGMT_DISABLEBURST;
    defaultColors_ = ColorRendering::Monochrome;
  }
  // Applied once here; SetMode works the rendering out again from each mode the program sets.
  renderer_.SetColorRendering(defaultColors_);
}

// ReleaseDevice flushes what is pending and leaves the terminal modes before the fd is closed; a
// borrowed fd stays open.
TerminalConsole::~TerminalConsole() {
  ReleaseDevice();
  if (ownsFd_) close(fd_);
}

bool TerminalConsole::QuerySize(std::uint16_t* columns, std::uint16_t* rows) const {
  winsize ws{};
  // A zero width or height from the kernel is treated as unknown and falls through to the
  // environment.
  if (ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col && ws.ws_row) {
    *columns = ClampSize(ws.ws_col);
    *rows = ClampSize(ws.ws_row);
    return true;
  }
  // Both COLUMNS and LINES must parse as positive numbers; COLUMNS=132 and LINES=50 give 132x50.
  // On failure the outputs are left as they were, so callers fill them in first.
  const char* c = std::getenv("COLUMNS");
  const char* l = std::getenv("LINES");
  if (c && l && std::atol(c) > 0 && std::atol(l) > 0) {
    *columns = ClampSize(std::atol(c));
    *rows = ClampSize(std::atol(l));
    return true;
  }
  return false;
}

// Switches modes at most once and never after release. Taking the pending redraw flag and
// invalidating the renderer makes the first Render clear the screen and draw every cell; mouse
// reporting asked for before entry is switched on here.
void TerminalConsole::Begin() {
  if (entered_ || released_) return;
  TerminalModeOptions options;
  EnterTerminalMode(fd_, options);
  if (MouseEnabled()) SetTerminalMouseReporting(true);
  TakeTerminalRedraw();
  renderer_.Invalidate();
  entered_ = true;
}

bool TerminalConsole::HandleSignals() {
  bool redraw = false;
  if (TakeTerminalResize()) {
    std::uint16_t columns = Columns(), rows = Rows();
    // The cells are resized only when the new size could be read, but a resize always forces a
    // full redraw.
    if (QuerySize(&columns, &rows)) ResizeCells(columns, rows);
    redraw = true;
  }
  if (TakeTerminalRedraw()) redraw = true;
  if (redraw) renderer_.Invalidate();
  return redraw;
}

// Loops until every byte is written, retrying on EINTR; any other error drops the rest silently.
// bytesWritten_ counts only bytes the kernel took.
void TerminalConsole::WriteOut(const std::string& bytes) {
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  while (n) {
    ssize_t k = write(fd_, p, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += k;
    n -= static_cast<std::size_t>(k);
    bytesWritten_ += static_cast<std::uint64_t>(k);
  }
}

void TerminalConsole::Flush() {
  const bool redraw = HandleSignals();
  std::uint16_t first, last;
  // Signals and dirty rows are taken even after release so their flags are reset; first > last
  // means no row changed.
  TakeDirtyRows(&first, &last);
  const bool cursor = CursorChanged() || redraw;
  ClearCursorChanged();
  // After release nothing is drawn: queued bells and scroll sequences are thrown away.
  if (released_) {
    pendingBells_ = 0;
    scrolls_.clear();
    return;
  }
  // Nothing changed since the last flush: no write at all.
  if (first > last && !cursor && !pendingBells_ && entered_) return;
  if (!entered_) {
    // Nothing drawn yet and nothing to show: the terminal stays as it is.
    if (first > last && !cursor && !pendingBells_) return;
    // The first visible output enters the terminal modes lazily; Begin invalidates the renderer,
    // so this Render draws the whole screen.
    Begin();
  }
  // The scroll sequences come first, so the terminal moves its lines before the changed rows are
  // drawn over them; the swap reuses the old buffer of out_ for scrolls_.
  out_.swap(scrolls_);
  scrolls_.clear();
  std::uint16_t column, row;
  GetCursor(&column, &row);
  renderer_.Render(Cells().data(), Columns(), Rows(), first, last, column, row, GetCursorShape(), &out_);
  // The tone itself: BEL is the one control byte sent on purpose.
  for (; pendingBells_; --pendingBells_) out_.push_back('\a');
  // One write per flush, cells, cursor and bells together.
  WriteOut(out_);
}

// The check on lines turns away a scroll of the whole region height or more; for top 0, bottom 24
// and 25 lines, 25 > 24, so those rows are simply redrawn.
void TerminalConsole::Scrolled(std::uint16_t top, std::uint16_t bottom, std::uint16_t lines, bool up,
                               bool fullWidth) {
  // Whole lines moving up (output running off the bottom of a full-width
  // window) are moved by the terminal itself, so only the new line is drawn.
  if (!up || !fullWidth || !entered_ || released_ || lines > bottom - top) return;
  // The renderer also updates what it believes the terminal shows; when it declines, nothing is
  // appended and Render repaints the dirty rows as usual.
  renderer_.ScrollUp(top, bottom, lines, &scrolls_);
}

void TerminalConsole::ReleaseDevice() {
  if (released_) return;
  // Flush runs before released_ is set so the last changes still reach the terminal; the modes are
  // left only if they were ever entered.
  Flush();
  released_ = true;
  if (entered_) LeaveTerminalMode();
}

void TerminalConsole::Bell() {
  // At most three bells queue up between flushes; further ones are dropped. Flush sends them at
  // once, entering the modes if needed.
  if (pendingBells_ < 3) ++pendingBells_;
  Flush();
}

void TerminalConsole::Beep(std::uint32_t, std::uint32_t ms) {
  // A terminal has no tone of a given pitch: the bell, then the duration.
  Bell();
  // The pitch is ignored; the sleep starts only after the bell was written.
  DosSleep(ms);
}

ApiRet TerminalConsole::SetMode(const VideoModeInfo& mode) {
  // A size change is asked of the terminal and then polled 10 times, 20 ms apart; if the terminal
  // never reports the size, ERROR_VIO_MODE is returned and the mode stays unchanged.
  if (mode.columns < 1 || mode.columns > 255 || mode.rows < 1 || mode.rows > 255) return ERROR_INVALID_PARAMETER;
  if (mode.columns != Columns() || mode.rows != Rows()) {
    // Ask the terminal to resize (xterm window operation); many refuse.
    Begin();
    std::string ask = "\x1b[8;" + std::to_string(mode.rows) + ";" + std::to_string(mode.columns) + "t";
    WriteOut(ask);
    std::uint16_t columns = Columns(), rows = Rows();
    for (int i = 0; i < 10; ++i) {
      DosSleep(20);
      if (QuerySize(&columns, &rows) && columns == mode.columns && rows == mode.rows) break;
    }
    if (columns != mode.columns || rows != mode.rows) return ERROR_VIO_MODE;
  }
  CellConsole::SetMode(mode);
  // A mode with no colour bits or with burst disabled is monochrome; a colour mode uses the
  // terminal's default rendering, except that a monochrome default becomes the 16-colour palette.
  const bool mono = mode.colorBits == 0 || (mode.type & VGMT_DISABLEBURST);
  renderer_.SetColorRendering(mono ? ColorRendering::Monochrome : defaultColors_ == ColorRendering::Monochrome
                                                                       ? ColorRendering::Palette16
                                                                       : defaultColors_);
  return NO_ERROR;
}

void TerminalConsole::Pump(int timeoutMs) {
  pollfd fds[2] = {{fd_, POLLIN, 0}, {TerminalWakeFd(), POLLIN, 0}};
  // Only the terminal is polled when the wake pipe could not be made.
  const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
  const int ready = poll(fds, count, timeoutMs);
  if (ready <= 0) return;
  // The wake is handled before input, so a resize or resume repaints even when keys arrive in the
  // same poll.
  if (count == 2 && (fds[1].revents & POLLIN)) {
    DrainTerminalWake();
    Flush();  // a resize or a resume: draw the screen again
  }
  // POLLHUP and POLLERR also lead to a read, so end of input is noticed: read returns 0, or fails
  // with something other than EAGAIN or EINTR, and inputEnded_ is set.
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    unsigned char buf[256];
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n > 0) {
      // Each chunk carries the time it arrived, which Expire and MsUntilExpiry later compare
      // against.
      decoder_.Feed(buf, static_cast<std::size_t>(n), QueryMsCount());
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      inputEnded_ = true;
    }
  }
}

// Mouse events ahead of a key are moved to mouse_ (at most 256, the rest dropped; all dropped
// while the mouse is off), so they never block the key behind them.
bool TerminalConsole::KeyReady() {
  decoder_.Expire(QueryMsCount());
  while (const InputEvent* e = decoder_.Peek()) {
    if (e->kind == InputEvent::Kind::Key) return true;
    if (MouseEnabled() && mouse_.size() < 256) mouse_.push_back(e->mouse);
    decoder_.Pop();
  }
  return false;
}

bool TerminalConsole::ReadKey(KeyStroke* key, bool wait) {
  if (released_) return false;
  Begin();
  // Flushed first so the screen is current while the program waits for a key.
  Flush();
  for (;;) {
    if (KeyReady()) {
      *key = decoder_.Peek()->key;
      decoder_.Pop();
      return true;
    }
    if (inputEnded_) return false;
    // While waiting, Pump blocks only until the decoder's next expiry, so a pending partial
    // sequence can still come out as keys.
    const int expiry = decoder_.MsUntilExpiry(QueryMsCount());
    if (!wait) {
      Pump(0);
      if (!KeyReady()) return false;
      // Without waiting, one non-blocking pump is tried; if it produced a key, the next pass takes
      // it.
      wait = true;  // a key is there now: take it
      continue;
    }
    Pump(expiry);
  }
}

// Like a non-waiting ReadKey, but the key stays queued for the next read.
bool TerminalConsole::PeekKey(KeyStroke* key) {
  if (released_) return false;
  Begin();
  Flush();
  if (!KeyReady()) {
    Pump(0);
    if (!KeyReady()) return false;
  }
  *key = decoder_.Peek()->key;
  return true;
}

void TerminalConsole::EnableMouse(bool on) {
  CellConsole::EnableMouse(on);
  // The base class keeps the setting; the terminal is told at once only while the modes are
  // active, otherwise Begin switches it on.
  if (entered_ && !released_) SetTerminalMouseReporting(on);
}

bool TerminalConsole::ReadMouse(MouseReport* report) {
  if (!MouseEnabled()) return false;
  // After release, reports already queued can still be read, but no new input is taken.
  if (!released_) {
    Begin();
    Pump(0);
    KeyReady();
  }
  if (mouse_.empty()) return false;
  *report = mouse_.front();
  mouse_.pop_front();
  return true;
}

}  // namespace System::Platform
