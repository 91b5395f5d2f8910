// Cell diffing and ECMA-48 output for the terminal console.
#include "runtime/platform/terminal_output.h"

#include <algorithm>

#include "runtime/platform/codepage.h"

namespace System::Platform {

namespace {

// UTF-8 of the glyph of every CP437 byte, built once.
struct GlyphTable {
  // Up to four UTF-8 bytes per glyph; length says how many are used.
  char bytes[256][4];
  std::uint8_t length[256];
  GlyphTable() {
    for (int c = 0; c < 256; ++c) {
      length[c] = static_cast<std::uint8_t>(EncodeUtf8(Cp437GlyphToUnicode(static_cast<unsigned char>(c)), bytes[c]));
    }
  }
};

// Built on first use as a function-local static.
const GlyphTable& Glyphs() {
  static const GlyphTable table;
  return table;
}

// PC colour number -> ANSI colour number.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::uint32_t kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Digits are collected least significant first and then written out in reverse; ten digits fit any
// 32-bit value, and 0 gives "0".
void AppendNumber(std::string* out, unsigned n) {
  char digits[10];
  int i = 0;
  do {
    digits[i++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n);
  while (i) out->push_back(digits[--i]);
}

// Red, green and blue as decimal numbers joined by ';'; 0x102030 gives "16;32;48".
void AppendRgb(std::string* out, std::uint32_t rgb) {
  AppendNumber(out, (rgb >> 16) & 0xFF);
  out->push_back(';');
  AppendNumber(out, (rgb >> 8) & 0xFF);
  out->push_back(';');
  AppendNumber(out, rgb & 0xFF);
}

// The sequence is 1-based and row first: column 0, row 0 becomes ESC [ 1 ; 1 H.
void AppendMoveTo(std::string* out, int column, int row) {
  out->append("\x1b[");
  AppendNumber(out, static_cast<unsigned>(row + 1));
  out->push_back(';');
  AppendNumber(out, static_cast<unsigned>(column + 1));
  out->push_back('H');
}

}  // namespace

// Low nibble is the foreground, high nibble the background; the leading 0 resets first, so each
// sequence sets the whole attribute. In Palette16, 0x1E gives fg 14 -> 90+kAnsi[6] = 93 and bg 1
// -> 40+kAnsi[1] = 44, so ESC [ 0 ; 93 ; 44 m.
void ScreenRenderer::AppendAttribute(unsigned char a, ColorRendering colors, std::string* out) {
  const unsigned fg = a & 0x0F;
  const unsigned bg = a >> 4;
  out->append("\x1b[0");
  switch (colors) {
    case ColorRendering::Palette16:
      out->push_back(';');
      AppendNumber(out, static_cast<unsigned>((fg < 8 ? 30 : 90) + kAnsi[fg & 7]));
      out->push_back(';');
      AppendNumber(out, static_cast<unsigned>((bg < 8 ? 40 : 100) + kAnsi[bg & 7]));
      break;
    case ColorRendering::TrueColor:
      out->append(";38;2;");
      AppendRgb(out, kVga[fg]);
      out->append(";48;2;");
      AppendRgb(out, kVga[bg]);
      break;
    case ColorRendering::Monochrome: {
      // 0x07 normal, 0x0F bold, 0x70 reverse, 0x01 underline, 0x00 hidden.
      const bool reverse = (bg & 7) != 0;
      if (fg & 8) out->append(";1");
      if (!reverse && (fg & 7) == 1) out->append(";4");
      if (reverse) out->append(";7");
      if ((fg & 7) == (bg & 7) && !(fg & 8)) out->append(";8");
      if (bg & 8) out->append(";5");
      break;
    }
  }
  out->push_back('m');
}

void ScreenRenderer::SetColorRendering(ColorRendering colors) {
  // A change of rendering forces a full redraw, since the colours on the terminal no longer match.
  if (colors != colors_) Invalidate();
  colors_ = colors;
}

void ScreenRenderer::Invalidate() {
  clear_ = true;
  // The cursor shape and visibility are sent again too.
  shapeKnown_ = false;
}

bool ScreenRenderer::ScrollUp(std::uint16_t top, std::uint16_t bottom, std::uint16_t lines, std::string* out) {
  // rows_ is 0 before the first Render, so nothing is scrolled before the first draw. Scrolling
  // rows 0..24 by 1 copies shown rows 1..24 to 0..23 and marks row 24 kUnknown, so Render draws
  // it.
  if (clear_ || bottom >= rows_ || top > bottom || lines == 0) return false;
  const int height = bottom - top + 1;
  const int shift = std::min<int>(lines, height);
  // Scroll region, scroll up, whole screen again (which homes the cursor).
  out->append("\x1b[");
  AppendNumber(out, top + 1u);
  out->push_back(';');
  AppendNumber(out, bottom + 1u);
  out->append("r\x1b[");
  AppendNumber(out, static_cast<unsigned>(shift));
  out->append("S\x1b[r");
  auto row = [&](int r) { return shown_.begin() + r * columns_; };
  for (int r = top; r + shift <= bottom; ++r) std::copy_n(row(r + shift), columns_, row(r));
  for (int r = bottom - shift + 1; r <= bottom; ++r) std::fill_n(row(r), columns_, kUnknown);
  // Cursor and attribute are forgotten, so the next Render places and colours the next cell with
  // explicit sequences.
  column_ = row_ = -1;
  attribute_ = -1;
  return true;
}

void ScreenRenderer::Render(const Cell* cells, std::uint16_t columns, std::uint16_t rows, std::uint16_t firstRow,
                            std::uint16_t lastRow, std::uint16_t cursorColumn, std::uint16_t cursorRow,
                            const CursorShape& shape, std::string* out) {
  // A new size makes shown_ meaningless, so the screen is cleared and every row counts as changed.
  if (columns != columns_ || rows != rows_) {
    columns_ = columns;
    rows_ = rows;
    clear_ = true;
  }
  if (clear_) {
    shown_.assign(std::size_t{columns} * rows, kUnknown);
    out->append("\x1b[0m\x1b[H\x1b[2J");
    column_ = row_ = 0;
    attribute_ = -1;
    firstRow = 0;
    lastRow = static_cast<std::uint16_t>(rows - 1);
    clear_ = false;
  }
  const GlyphTable& glyphs = Glyphs();
  // Clamps the range to the screen; when firstRow > lastRow the loop draws nothing.
  lastRow = std::min<std::uint16_t>(lastRow, rows - 1);
  for (int r = firstRow; r <= lastRow; ++r) {
    const std::size_t base = std::size_t(r) * columns;
    for (int c = 0; c < columns; ++c) {
      const Cell cell = cells[base + c];
      // Cells the terminal already shows are skipped; only differences are written.
      if (shown_[base + c] == cell) continue;
      // Cells written one after another need no move, since writing a glyph advances the cursor.
      if (row_ != r || column_ != c) AppendMoveTo(out, c, r);
      const unsigned char a = CellAttribute(cell);
      if (attribute_ != a) {
        AppendAttribute(a, colors_, out);
        attribute_ = a;
      }
      const unsigned char ch = CellChar(cell);
      out->append(glyphs.bytes[ch], glyphs.length[ch]);
      shown_[base + c] = cell;
      row_ = r;
      // Auto-wrap is off: the cursor stays on the last column.
      column_ = c + 1 < columns ? c + 1 : -1;
    }
  }
  if (!shapeKnown_ || shape.hidden != shape_.hidden) out->append(shape.hidden ? "\x1b[?25l" : "\x1b[?25h");
  if (!shape.hidden) {
    if (!shapeKnown_ || shape.start != shape_.start || shape.end != shape_.end) {
      // A cursor of half the cell or more is a block, else an underline.
      const bool block = shape.end >= shape.start && shape.end - shape.start + 1 >= 8;
      out->append(block ? "\x1b[2 q" : "\x1b[4 q");
    }
    // Only a visible cursor is moved; when hidden, column_ and row_ stay where the last cell left
    // them.
    if (column_ != cursorColumn || row_ != cursorRow) AppendMoveTo(out, cursorColumn, cursorRow);
    column_ = cursorColumn;
    row_ = cursorRow;
  }
  shape_ = shape;
  shapeKnown_ = true;
}

}  // namespace System::Platform
