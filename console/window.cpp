// The output window: its corners, the cursor inside it, clearing and line
// insertion and deletion. Everything changed is shown at once.
#include <string>

#include "console/console.h"
#include "console/console_state.h"
#include "runtime/exports.h"

namespace Console {

// The corners are 1-based screen positions; any pair out of order or outside the screen leaves the
// window and the cursor unchanged. SetWindow(1, 1, 80, 25) on an 80 x 25 screen stores corners 0,
// 0, 79, 24.
void SetWindow(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2) {
  const unsigned columns = Screen().Columns(), rows = Screen().Rows();
  if (x1 < 1 || x1 > x2 || x2 > columns || y1 < 1 || y1 > y2 || y2 > rows) return;
  SetWindowCorners(x1 - 1u, y1 - 1u, x2 - 1u, y2 - 1u);
  MoveCursor(1, 1);
}

void MoveCursor(std::uint8_t x, std::uint8_t y) {
  // Zero coordinates and positions past the window's right or bottom edge are ignored, so the
  // cursor stays where it was.
  if (x == 0 || y == 0) return;
  const unsigned column = WindowLeft() + x - 1u, row = WindowTop() + y - 1u;
  if (column > WindowRight() || row > WindowBottom()) return;
  Screen().SetCursor(static_cast<std::uint16_t>(column), static_cast<std::uint16_t>(row));
  Screen().Flush();
}

std::uint8_t CursorColumn() {
  std::uint16_t column, row;
  Screen().GetCursor(&column, &row);
  // The answer is relative to the window's left edge: screen column 10 in a window starting at
  // column 5 gives 6.
  return static_cast<std::uint8_t>(column - WindowLeft() + 1);
}

std::uint8_t CursorRow() {
  std::uint16_t column, row;
  Screen().GetCursor(&column, &row);
  return static_cast<std::uint8_t>(row - WindowTop() + 1);
}

void ClearWindow() {
  // Scrolling by the full height blanks every row of the window in the current attribute.
  const auto height = static_cast<std::uint16_t>(WindowBottom() - WindowTop() + 1);
  Screen().ScrollUp(WindowLeft(), WindowTop(), WindowRight(), WindowBottom(), height, BlankCell());
  MoveCursor(1, 1);
  Screen().Flush();
}

void ClearToLineEnd() {
  std::uint16_t column, row;
  Screen().GetCursor(&column, &row);
  // Blanks run from the cursor to the right edge in the current attribute; a cursor beyond that
  // edge clears nothing.
  if (column <= WindowRight()) {
    const std::string blanks(WindowRight() - column + 1u, ' ');
    Screen().WriteChars(column, row, blanks.data(), blanks.size(), TextAttribute);
  }
  Screen().Flush();
}

void InsertLine() {
  std::uint16_t column, row;
  Screen().GetCursor(&column, &row);
  // Rows from the cursor row to the bottom move down by one inside the window's columns, so the
  // bottom row is lost and a blank row opens at the cursor.
  Screen().ScrollDown(WindowLeft(), row, WindowRight(), WindowBottom(), 1, BlankCell());
  Screen().Flush();
}

void DeleteLine() {
  std::uint16_t column, row;
  Screen().GetCursor(&column, &row);
  // Rows below the cursor move up by one, and a blank row fills in at the window's bottom.
  Screen().ScrollUp(WindowLeft(), row, WindowRight(), WindowBottom(), 1, BlankCell());
  Screen().Flush();
}

TAVRIL_EXPORT(2024, "ClearWindow", Routine, &ClearWindow);
TAVRIL_EXPORT(2025, "InsertLine", Routine, &InsertLine);
TAVRIL_EXPORT(2026, "CursorColumn", Routine, &CursorColumn);
TAVRIL_EXPORT(2028, "CursorRow", Routine, &CursorRow);
TAVRIL_EXPORT(2032, "SetWindow", Routine, &SetWindow);
TAVRIL_EXPORT(2037, "MoveCursor", Routine, &MoveCursor);
TAVRIL_EXPORT(2045, "DeleteLine", Routine, &DeleteLine);
TAVRIL_EXPORT(2049, "ClearToLineEnd", Routine, &ClearToLineEnd);

}  // namespace Console
