// Turns the console's cell array into the bytes a terminal needs: only the
// cells that differ from what the terminal shows, placed with CUP, coloured
// with SGR only when the attribute changes, every character through the
// CP437 glyph table (so no control byte or escape sequence from the cells
// ever reaches the terminal), and the cursor placed after the cells.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/platform/cell_console.h"

namespace System::Platform {

enum class ColorRendering : std::uint8_t {
  Palette16,  // the terminal's 16 colours; bit 7 gives a bright background
  TrueColor,  // the VGA palette as 24-bit colours
  Monochrome  // bold, underline, reverse and hidden text only
};

class ScreenRenderer {
 public:
  explicit ScreenRenderer(ColorRendering colors = ColorRendering::Palette16) : colors_(colors) {}

  void SetColorRendering(ColorRendering colors);
  ColorRendering Colors() const { return colors_; }
  // Forgets what the terminal shows: the next Render clears and redraws.
  void Invalidate();
  // Appends the sequence that makes the terminal scroll rows [top, bottom]
  // of the full width up by `lines` itself, and notes what it then shows
  // (the rows it freed are unknown). False (nothing appended) when the
  // next Render redraws everything anyway.
  bool ScrollUp(std::uint16_t top, std::uint16_t bottom, std::uint16_t lines, std::string* out);

  // Appends to `out` what makes the terminal show `cells` (columns x rows,
  // row-major) where rows [firstRow, lastRow] may have changed, then the
  // cursor at (column, row) with `shape`.
  void Render(const Cell* cells, std::uint16_t columns, std::uint16_t rows, std::uint16_t firstRow,
              std::uint16_t lastRow, std::uint16_t cursorColumn, std::uint16_t cursorRow, const CursorShape& shape,
              std::string* out);

  // Appends the SGR sequence of an attribute.
  static void AppendAttribute(unsigned char attribute, ColorRendering colors, std::string* out);

 private:
  static constexpr std::uint32_t kUnknown = 0x10000;
  ColorRendering colors_;
  std::vector<std::uint32_t> shown_;
  std::uint16_t columns_ = 0;
  std::uint16_t rows_ = 0;
  bool clear_ = true;
  int column_ = -1;  // where the terminal's cursor is, -1 = not known
  int row_ = -1;
  int attribute_ = -1;
  bool shapeKnown_ = false;
  CursorShape shape_;
};

}  // namespace System::Platform
