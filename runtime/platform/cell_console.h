// The character-cell console: video (cells, cursor, mode), keyboard, mouse
// and sound, as the text-mode units use them. One interface, two back ends:
// MemoryConsole (a cell array and scripted input, for tests and headless
// runs) and TerminalConsole (a real terminal through ECMA-48/xterm control
// sequences). The screen's cells always live here, in the base class, so
// both back ends answer reads the same way; a terminal cannot be read back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/platform/os2_errors.h"

namespace System::Platform {

// A screen cell: the CP437 character in the low byte, the attribute in the
// high byte (bits 0-3 foreground, 4-6 background, 7 blink or bright
// background).
using Cell = std::uint16_t;
inline constexpr Cell MakeCell(unsigned char ch, unsigned char attribute) {
  return static_cast<Cell>(ch | (attribute << 8));
}
inline constexpr unsigned char CellChar(Cell c) { return static_cast<unsigned char>(c & 0xFF); }
inline constexpr unsigned char CellAttribute(Cell c) { return static_cast<unsigned char>(c >> 8); }

// Type flags of a video mode.
enum : std::uint8_t { VGMT_OTHER = 1, VGMT_GRAPHICS = 2, VGMT_DISABLEBURST = 4 };

// The video mode record (34 bytes).
struct VideoModeInfo {
  std::uint16_t size = 34;
  std::uint8_t type = VGMT_OTHER;
  std::uint8_t colorBits = 4;
  std::uint16_t columns = 80;
  std::uint16_t rows = 25;
  std::uint16_t horizontalResolution = 720;
  std::uint16_t verticalResolution = 400;
  std::uint8_t reserved[22] = {};
};
static_assert(sizeof(VideoModeInfo) == 34);

// The screen cannot be switched to the requested mode.
inline constexpr ApiRet ERROR_VIO_MODE = 355;

// Display adapter classes of the configuration query.
enum : std::uint8_t { DISPLAY_MONOCHROME = 0, DISPLAY_CGA = 1, DISPLAY_EGA = 2, DISPLAY_VGA = 3 };

// Shift-state bits of a key stroke.
enum : std::uint8_t {
  KBD_RIGHT_SHIFT = 0x01,
  KBD_LEFT_SHIFT = 0x02,
  KBD_CTRL = 0x04,
  KBD_ALT = 0x08,
};

// One key as the keyboard reports it: character 0 (or 0xE0) with a scan code
// announces an extended key.
struct KeyStroke {
  std::uint8_t character = 0;
  std::uint8_t scanCode = 0;
  std::uint8_t status = 0x40;  // 0x40: a complete character
  std::uint8_t shiftState = 0;
  friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// Mouse button bits of a report: the buttons held after the event.
enum : std::uint16_t { MOUSE_LEFT = 0x01, MOUSE_RIGHT = 0x02, MOUSE_MIDDLE = 0x04 };

// One mouse report: the buttons held, the cell (0-based), the millisecond
// counter when it was read.
struct MouseReport {
  std::uint16_t buttons = 0;
  std::uint16_t column = 0;
  std::uint16_t row = 0;
  std::uint32_t time = 0;
  friend bool operator==(const MouseReport&, const MouseReport&) = default;
};

// Cursor shape in scan lines of a nominal 16-line cell; hidden overrides.
struct CursorShape {
  std::uint16_t start = 14;
  std::uint16_t end = 15;
  bool hidden = false;
  friend bool operator==(const CursorShape&, const CursorShape&) = default;
};

class CellConsole {
 public:
  CellConsole(std::uint16_t columns, std::uint16_t rows);
  virtual ~CellConsole() = default;
  CellConsole(const CellConsole&) = delete;
  CellConsole& operator=(const CellConsole&) = delete;

  // --- video ---
  std::uint16_t Columns() const { return columns_; }
  std::uint16_t Rows() const { return rows_; }
  void GetMode(VideoModeInfo* mode) const;
  // Switches the mode; the screen becomes columns x rows (1..255 each).
  // ERROR_INVALID_PARAMETER for sizes outside that range; a back end that
  // cannot reach the size answers an error and keeps its mode.
  virtual ApiRet SetMode(const VideoModeInfo& mode);
  virtual std::uint8_t DisplayAdapter() const { return DISPLAY_VGA; }

  // Reads up to n cells starting at (column, row), continuing on the next
  // rows; stops at the end of the screen. Returns the number read.
  std::size_t ReadCells(std::uint16_t column, std::uint16_t row, Cell* out, std::size_t n) const;
  // Writes characters with one attribute / whole cells the same way.
  void WriteChars(std::uint16_t column, std::uint16_t row, const char* chars, std::size_t n,
                  unsigned char attribute);
  void WriteCells(std::uint16_t column, std::uint16_t row, const Cell* cells, std::size_t n);
  // Scrolls the rectangle (inclusive corners, clipped to the screen) up or
  // down by `lines`, filling the freed rows with `fill`; `lines` at least
  // the height clears the rectangle.
  void ScrollUp(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                std::uint16_t lines, Cell fill);
  void ScrollDown(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                  std::uint16_t lines, Cell fill);
  Cell At(std::uint16_t column, std::uint16_t row) const { return cells_[row * columns_ + column]; }
  const std::vector<Cell>& Cells() const { return cells_; }

  void GetCursor(std::uint16_t* column, std::uint16_t* row) const;
  // ERROR_INVALID_PARAMETER (and no move) outside the screen.
  ApiRet SetCursor(std::uint16_t column, std::uint16_t row);
  CursorShape GetCursorShape() const { return shape_; }
  void SetCursorShape(const CursorShape& shape);

  // Shows what changed since the last flush (the terminal writes once).
  virtual void Flush() {}
  // Gives the device back at program end (the terminal leaves its console
  // modes); later changes stay in the cells only.
  virtual void ReleaseDevice() {}

  // --- sound ---
  // The teletype bell, at once.
  virtual void Bell() = 0;
  // A tone; returns when it has ended.
  virtual void Beep(std::uint32_t hertz, std::uint32_t ms) = 0;

  // --- keyboard ---
  // Takes the next key; with `wait`, blocks until one comes. False when
  // there is none (without wait) or the input has ended.
  virtual bool ReadKey(KeyStroke* key, bool wait) = 0;
  // Looks at the next key without taking it.
  virtual bool PeekKey(KeyStroke* key) = 0;
  // True once the input has ended for good (hang-up, end of a script).
  virtual bool InputEnded() const = 0;

  // --- mouse ---
  // Mouse reports are collected only while enabled.
  virtual void EnableMouse(bool on) { mouseEnabled_ = on; }
  bool MouseEnabled() const { return mouseEnabled_; }
  virtual bool ReadMouse(MouseReport* report) = 0;

 protected:
  // Changes the cell array's size, keeping the top-left contents; new
  // cells are blanks with attribute 7. The cursor is kept inside.
  void ResizeCells(std::uint16_t columns, std::uint16_t rows);
  // Rows touched since the last call (inclusive range; first > last = none).
  void TakeDirtyRows(std::uint16_t* first, std::uint16_t* last);
  // Called after a scroll of rows [top, bottom] by `lines` (already clipped
  // to the screen), so a back end can let the device scroll too.
  virtual void Scrolled(std::uint16_t top, std::uint16_t bottom, std::uint16_t lines, bool up, bool fullWidth) {
    (void)top, (void)bottom, (void)lines, (void)up, (void)fullWidth;
  }
  bool CursorChanged() const { return cursorChanged_; }
  void ClearCursorChanged() { cursorChanged_ = false; }
  VideoModeInfo mode_;

 private:
  void MarkDirty(std::uint16_t first, std::uint16_t last);
  void ScrollRows(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                  std::uint16_t lines, Cell fill, bool up);

  std::uint16_t columns_;
  std::uint16_t rows_;
  std::vector<Cell> cells_;
  std::uint16_t cursorColumn_ = 0;
  std::uint16_t cursorRow_ = 0;
  CursorShape shape_;
  bool cursorChanged_ = true;
  std::uint16_t dirtyFirst_ = 0;
  std::uint16_t dirtyLast_ = 0;
  bool mouseEnabled_ = false;
};

// The console the text-mode units use. Chosen on first use: the variable
// TAVRIL_CONSOLE=memory|terminal, else the terminal when one is there,
// else an 80x25 memory console.
CellConsole& ActiveConsole();
// Installs a console (tests); nullptr returns to the default choice. The
// caller keeps ownership.
void SetActiveConsole(CellConsole* console);

}  // namespace System::Platform
