// The cell array shared by every console back end: bounded reads, writes,
// scrolling and the cursor, with the rows touched since the last flush.
#include <algorithm>

#include "runtime/platform/cell_console.h"

namespace System::Platform {

namespace {
// Blank cell used to fill a new grid and any area a resize adds.
constexpr Cell kBlank = MakeCell(' ', 0x07);

// Keeps each dimension in 1..255, so rows_ - 1 and columns_ - 1 are never negative and the grid is
// never empty; 0 becomes 1, 300 becomes 255.
std::uint16_t ClampSize(std::uint16_t n) { return n < 1 ? 1 : n > 255 ? 255 : n; }
}  // namespace

// The whole grid starts dirty, so the first TakeDirtyRows reports every row.
CellConsole::CellConsole(std::uint16_t columns, std::uint16_t rows)
    : columns_(ClampSize(columns)), rows_(ClampSize(rows)), cells_(std::size_t{columns_} * rows_, kBlank) {
  mode_.columns = columns_;
  mode_.rows = rows_;
  dirtyFirst_ = 0;
  dirtyLast_ = static_cast<std::uint16_t>(rows_ - 1);
}

// The stored mode is copied first, then its size field is set to 34 and the dimensions to the live
// grid size, so these stay current even if mode_ was never set.
void CellConsole::GetMode(VideoModeInfo* mode) const {
  *mode = mode_;
  mode->size = 34;
  mode->columns = columns_;
  mode->rows = rows_;
}

// Out-of-range sizes are refused here, before anything is stored, so the clamp in ResizeCells
// never changes a size that came through SetMode.
ApiRet CellConsole::SetMode(const VideoModeInfo& mode) {
  if (mode.columns < 1 || mode.columns > 255 || mode.rows < 1 || mode.rows > 255) return ERROR_INVALID_PARAMETER;
  mode_ = mode;
  ResizeCells(mode.columns, mode.rows);
  return NO_ERROR;
}

// Keeps the top-left overlap of the old and new grids and blanks the rest; going from 80x25 to
// 40x50 copies 40 cells of each of the 25 old rows. Even when the size is unchanged, the cursor is
// clamped, flagged as changed, and every row is marked dirty.
void CellConsole::ResizeCells(std::uint16_t columns, std::uint16_t rows) {
  columns = ClampSize(columns);
  rows = ClampSize(rows);
  if (columns != columns_ || rows != rows_) {
    std::vector<Cell> next(std::size_t{columns} * rows, kBlank);
    const std::uint16_t keepColumns = std::min(columns, columns_);
    const std::uint16_t keepRows = std::min(rows, rows_);
    for (std::uint16_t r = 0; r < keepRows; ++r) {
      std::copy_n(cells_.begin() + r * columns_, keepColumns, next.begin() + r * columns);
    }
    cells_.swap(next);
    columns_ = columns;
    rows_ = rows;
  }
  mode_.columns = columns_;
  mode_.rows = rows_;
  cursorColumn_ = std::min<std::uint16_t>(cursorColumn_, columns_ - 1);
  cursorRow_ = std::min<std::uint16_t>(cursorRow_, rows_ - 1);
  cursorChanged_ = true;
  dirtyFirst_ = 0;
  dirtyLast_ = static_cast<std::uint16_t>(rows_ - 1);
}

// An empty range is stored as first > last (TakeDirtyRows leaves 1..0); otherwise the range grows
// to cover both, so 3..5 plus 10..10 gives 3..10.
void CellConsole::MarkDirty(std::uint16_t first, std::uint16_t last) {
  if (dirtyFirst_ > dirtyLast_) {
    dirtyFirst_ = first;
    dirtyLast_ = last;
  } else {
    dirtyFirst_ = std::min(dirtyFirst_, first);
    dirtyLast_ = std::max(dirtyLast_, last);
  }
}

// Hands over the range and resets it to empty; a caller that gets first > last has nothing to
// redraw.
void CellConsole::TakeDirtyRows(std::uint16_t* first, std::uint16_t* last) {
  *first = dirtyFirst_;
  *last = dirtyLast_;
  dirtyFirst_ = 1;
  dirtyLast_ = 0;
}

// Reads in row-major order, running on into later rows, and stops at the end of the grid. On
// 80x25, column 70 row 24 with n = 20 gives start 1990, so only 10 cells are read; a start outside
// the grid returns 0.
std::size_t CellConsole::ReadCells(std::uint16_t column, std::uint16_t row, Cell* out, std::size_t n) const {
  if (column >= columns_ || row >= rows_) return 0;
  const std::size_t start = std::size_t{row} * columns_ + column;
  n = std::min(n, cells_.size() - start);
  std::copy_n(cells_.begin() + static_cast<std::ptrdiff_t>(start), n, out);
  return n;
}

void CellConsole::WriteChars(std::uint16_t column, std::uint16_t row, const char* chars, std::size_t n,
                             unsigned char attribute) {
  // Text runs on into following rows; only the rows from the start row to the row of the last cell
  // written become dirty. With 80 columns, column 75 row 2 and n = 10, the last index is 244, so
  // rows 2..3 are marked.
  if (column >= columns_ || row >= rows_ || n == 0) return;
  const std::size_t start = std::size_t{row} * columns_ + column;
  n = std::min(n, cells_.size() - start);
  for (std::size_t i = 0; i < n; ++i) cells_[start + i] = MakeCell(static_cast<unsigned char>(chars[i]), attribute);
  MarkDirty(row, static_cast<std::uint16_t>((start + n - 1) / columns_));
}

// Same bounds and dirty-row rule as WriteChars, but copies whole cells unchanged.
void CellConsole::WriteCells(std::uint16_t column, std::uint16_t row, const Cell* cells, std::size_t n) {
  if (column >= columns_ || row >= rows_ || n == 0) return;
  const std::size_t start = std::size_t{row} * columns_ + column;
  n = std::min(n, cells_.size() - start);
  std::copy_n(cells, n, cells_.begin() + static_cast<std::ptrdiff_t>(start));
  MarkDirty(row, static_cast<std::uint16_t>((start + n - 1) / columns_));
}

// The rectangle is clipped to the grid, and the shift is capped at its height, so asking for more
// lines than it has simply fills it. Up copies rows top to bottom and down copies bottom to top,
// so each source row is read before it is overwritten.
void CellConsole::ScrollRows(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                             std::uint16_t lines, Cell fill, bool up) {
  if (left >= columns_ || top >= rows_ || lines == 0) return;
  right = std::min<std::uint16_t>(right, columns_ - 1);
  bottom = std::min<std::uint16_t>(bottom, rows_ - 1);
  // Clamping right and bottom can leave them before left and top; such a rectangle has no cells to
  // scroll.
  if (right < left || bottom < top) return;
  const int height = bottom - top + 1;
  const int width = right - left + 1;
  const int shift = std::min<int>(lines, height);
  auto rowAt = [&](int r) { return cells_.begin() + r * columns_ + left; };
  if (up) {
    for (int r = top; r + shift <= bottom; ++r) std::copy_n(rowAt(r + shift), width, rowAt(r));
    for (int r = bottom - shift + 1; r <= bottom; ++r) std::fill_n(rowAt(r), width, fill);
  } else {
    for (int r = bottom; r - shift >= top; --r) std::copy_n(rowAt(r - shift), width, rowAt(r));
    for (int r = top; r < top + shift; ++r) std::fill_n(rowAt(r), width, fill);
  }
  MarkDirty(top, bottom);
  // Scrolled receives the clipped rows, the capped shift, the direction, and whether the region
  // spans every column.
  Scrolled(top, bottom, static_cast<std::uint16_t>(shift), up, left == 0 && right == columns_ - 1);
}

void CellConsole::ScrollUp(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                           std::uint16_t lines, Cell fill) {
  ScrollRows(left, top, right, bottom, lines, fill, true);
}

void CellConsole::ScrollDown(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                             std::uint16_t lines, Cell fill) {
  ScrollRows(left, top, right, bottom, lines, fill, false);
}

void CellConsole::GetCursor(std::uint16_t* column, std::uint16_t* row) const {
  *column = cursorColumn_;
  *row = cursorRow_;
}

// A position outside the grid is refused; the changed flag is set only when the cursor really
// moves.
ApiRet CellConsole::SetCursor(std::uint16_t column, std::uint16_t row) {
  if (column >= columns_ || row >= rows_) return ERROR_INVALID_PARAMETER;
  if (column != cursorColumn_ || row != cursorRow_) cursorChanged_ = true;
  cursorColumn_ = column;
  cursorRow_ = row;
  return NO_ERROR;
}

// The changed flag is raised only when the new shape differs from the stored one.
void CellConsole::SetCursorShape(const CursorShape& shape) {
  if (!(shape == shape_)) cursorChanged_ = true;
  shape_ = shape;
}

}  // namespace System::Platform
