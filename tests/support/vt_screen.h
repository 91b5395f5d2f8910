// A small terminal model for tests: it interprets the control sequences the
// terminal console writes (cursor placement, SGR colours of the 16-colour
// palette, erase, private modes, BEL) and keeps a cell array in the
// console's own form (CP437 character, PC attribute), so a test can compare
// what a terminal would show with the console's cells. Anything it does not
// know is recorded as unknown, so a test can insist that none occurred.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "runtime/platform/cell_console.h"
#include "runtime/platform/codepage.h"

namespace TestSupport {

// Models a terminal screen from the console's output bytes. Feed passes each byte to Byte, a state
// machine for ESC, CSI sequences, BEL and UTF-8. Put maps each decoded code point back to a CP437
// byte through glyphs_ and writes a cell with the current attribute.
class VtScreen {
 public:
  // bottom_ becomes the last row, so the scroll region spans the whole screen until CSI r changes
  // it. glyphs_ inverts Cp437GlyphToUnicode for all 256 bytes, and if two bytes share a code point
  // the later byte wins.
  VtScreen(int columns, int rows) : columns_(columns), rows_(rows), cells_(columns * rows, Blank()), bottom_(rows - 1) {
    for (int c = 0; c < 256; ++c) {
      glyphs_[System::Platform::Cp437GlyphToUnicode(static_cast<unsigned char>(c))] = static_cast<unsigned char>(c);
    }
  }

  void Feed(const std::string& bytes) {
    for (unsigned char b : bytes) Byte(b);
  }

  // There is no bounds check, so column and row must lie on the screen.
  System::Platform::Cell At(int column, int row) const { return cells_[row * columns_ + column]; }
  int CursorColumn() const { return column_; }
  int CursorRow() const { return row_; }
  bool CursorVisible() const { return cursorVisible_; }
  int CursorStyle() const { return cursorStyle_; }
  // A mode that was never set, or was last reset with 'l', reads false.
  bool Mode(const std::string& privateMode) const {
    auto it = modes_.find(privateMode);
    return it != modes_.end() && it->second;
  }
  int Bells() const { return bells_; }
  int Scrolls() const { return scrolls_; }
  // Raw control bytes other than ESC and BEL, and sequences it does not know.
  int Unknown() const { return unknown_; }
  std::string RowText(int row) const {
    std::string s;
    for (int c = 0; c < columns_; ++c) s += static_cast<char>(System::Platform::CellChar(At(c, row)));
    return s;
  }

 private:
  static System::Platform::Cell Blank() { return System::Platform::MakeCell(' ', 0x07); }

  // The order of checks matters. An open CSI collects bytes until a final byte in 0x40..0x7E, a
  // pending ESC expects '[', and pending UTF-8 continuation bytes come next. Only after these is a
  // byte classified afresh.
  void Byte(unsigned char b) {
    if (inCsi_) {
      if (b >= 0x40 && b <= 0x7E) {
        Csi(static_cast<char>(b));
        inCsi_ = false;
      } else {
        csi_ += static_cast<char>(b);
      }
      return;
    }
    if (escape_) {
      escape_ = false;
      if (b == '[') {
        inCsi_ = true;
        csi_.clear();
      } else {
        // An ESC followed by anything other than '[' counts once as unknown, and that byte is
        // consumed.
        ++unknown_;
      }
      return;
    }
    if (utf8Need_) {
      // Each continuation byte adds six bits. For E2 96 88 the lead gives 0x2, then (0x2 << 6) |
      // 0x16 = 0x96, then (0x96 << 6) | 0x08 = 0x2588.
      utf8_ = (utf8_ << 6) | (b & 0x3F);
      if (--utf8Need_ == 0) Put(utf8_);
      return;
    }
    if (b == 0x1B) {
      escape_ = true;
    } else if (b == 0x07) {
      ++bells_;
    } else if (b < 0x20 || b == 0x7F) {
      ++unknown_;
    } else if (b < 0x80) {
      Put(b);
    } else if ((b & 0xE0) == 0xC0) {
      utf8_ = b & 0x1F, utf8Need_ = 1;
    } else if ((b & 0xF0) == 0xE0) {
      utf8_ = b & 0x0F, utf8Need_ = 2;
    } else {
      // Lead bytes that match neither the two-byte nor the three-byte form take three continuation
      // bytes.
      utf8_ = b & 0x07, utf8Need_ = 3;
    }
  }

  void Put(std::uint32_t cp) {
    auto it = glyphs_.find(cp);
    // Code points without a CP437 glyph count as unknown and leave the cursor where it is.
    if (it == glyphs_.end()) {
      ++unknown_;
      return;
    }
    if (row_ < rows_ && column_ < columns_) {
      cells_[row_ * columns_ + column_] = System::Platform::MakeCell(it->second, static_cast<unsigned char>(attribute_));
    }
    // The cursor stops at the last column, so later characters overwrite that cell.
    if (column_ < columns_ - 1) ++column_;  // no auto-wrap
  }

  // Empty parameters read as 0, so ";5" gives {0, 5} and "" gives {0}; n[0] therefore always
  // exists. Bytes other than digits and ';' are ignored.
  std::vector<int> Numbers(const std::string& s) const {
    std::vector<int> v(1, 0);
    for (char c : s) {
      if (c == ';') {
        v.push_back(0);
      } else if (c >= '0' && c <= '9') {
        v.back() = v.back() * 10 + (c - '0');
      }
    }
    return v;
  }

  void Csi(char final) {
    // ANSI and the PC palette order the red and blue bits oppositely, so ANSI 1 (red) maps to PC 4
    // and ANSI 4 (blue) maps to PC 1.
    static const int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // ANSI colour -> PC colour
    if (!csi_.empty() && csi_[0] == '?') {
      if (final == 'h' || final == 'l') {
        std::string rest = csi_.substr(1);
        std::size_t start = 0;
        // Splits the list on ';', so "?25;1049h" sets both modes, and mode 25 also drives cursor
        // visibility.
        while (start <= rest.size()) {
          std::size_t end = rest.find(';', start);
          if (end == std::string::npos) end = rest.size();
          const std::string mode = rest.substr(start, end - start);
          modes_[mode] = final == 'h';
          if (mode == "25") cursorVisible_ = final == 'h';
          start = end + 1;
        }
      } else {
        ++unknown_;
      }
      return;
    }
    std::vector<int> n = Numbers(csi_);
    switch (final) {
      case 'H':
        // The parameters are 1-based, with 0 or absent meaning 1, so ESC[5;10H puts the cursor at
        // 0-based row 4, column 9.
        row_ = (n[0] ? n[0] : 1) - 1;
        column_ = (n.size() > 1 && n[1] ? n[1] : 1) - 1;
        break;
      case 'J':
        // Only the erase-whole-screen form is modelled; every other J parameter counts as unknown.
        if (n[0] == 2) cells_.assign(cells_.size(), Blank());
        else ++unknown_;
        break;
      case 'q':
        cursorStyle_ = n[0];
        break;
      case 'r':  // scroll region; the cursor goes home
        top_ = (n[0] ? n[0] : 1) - 1;
        bottom_ = (n.size() > 1 && n[1] ? n[1] : rows_) - 1;
        row_ = column_ = 0;
        break;
      case 'S':  // scroll the region up, new lines in the current background
        // Each step moves rows top_+1..bottom_ up by one and blanks bottom_ with the current
        // background and a black foreground (attribute_ & 0xF0). scrolls_ counts sequences, not
        // lines.
        for (int k = 0; k < (n[0] ? n[0] : 1); ++k) {
          for (int r = top_; r < bottom_; ++r) {
            for (int c = 0; c < columns_; ++c) cells_[r * columns_ + c] = cells_[(r + 1) * columns_ + c];
          }
          for (int c = 0; c < columns_; ++c) {
            cells_[bottom_ * columns_ + c] = System::Platform::MakeCell(' ', static_cast<unsigned char>(attribute_ & 0xF0));
          }
        }
        ++scrolls_;
        break;
      case 'm':
        for (int v : n) {
          // The foreground is the low nibble and the background the high nibble, with 90..97 and
          // 100..107 adding bright bit 8. For example, 44 applied to 0x07 gives 0x07 | (1 << 4) =
          // 0x17, and a parameter such as 1 counts as unknown.
          if (v == 0) attribute_ = 0x07;
          else if (v >= 30 && v <= 37) attribute_ = (attribute_ & 0xF0) | kPc[v - 30];
          else if (v >= 90 && v <= 97) attribute_ = (attribute_ & 0xF0) | 8 | kPc[v - 90];
          else if (v >= 40 && v <= 47) attribute_ = (attribute_ & 0x0F) | kPc[v - 40] << 4;
          else if (v >= 100 && v <= 107) attribute_ = (attribute_ & 0x0F) | (8 | kPc[v - 100]) << 4;
          else ++unknown_;
        }
        break;
      default:
        ++unknown_;
    }
  }

  int columns_, rows_;
  std::vector<System::Platform::Cell> cells_;
  std::map<std::uint32_t, unsigned char> glyphs_;
  std::map<std::string, bool> modes_;
  int column_ = 0, row_ = 0, attribute_ = 0x07;
  bool cursorVisible_ = true;
  int cursorStyle_ = 0;
  bool escape_ = false, inCsi_ = false;
  std::string csi_;
  std::uint32_t utf8_ = 0;
  int utf8Need_ = 0;
  int bells_ = 0, unknown_ = 0, scrolls_ = 0;
  // The constructor replaces this value with rows - 1.
  int top_ = 0, bottom_ = 1 << 30;
};

}  // namespace TestSupport
