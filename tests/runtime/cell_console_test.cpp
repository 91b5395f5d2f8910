/*
 * Tests the in-memory console, a grid of cells that each hold a character and an attribute. It
 * covers writing and reading cells, scrolling a rectangle, changing the cursor and mode, and
 * scripted keyboard, mouse and sound. RowText and FillRows go through the same cell accessors that
 * the tests check. The last test installs a fake clock so the time Beep takes can be measured, and
 * removes the clock at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/platform/memory_console.h"
#include "runtime/platform/time.h"

namespace {

namespace P = System::Platform;

std::string RowText(const P::CellConsole& c, int row) {
  std::string s;
  for (int x = 0; x < c.Columns(); ++x) s += static_cast<char>(P::CellChar(c.At(x, row)));
  return s;
}

// Fills each row with its own letter: row 0 "aaaa...", row 1 "bbbb...".
void FillRows(P::CellConsole& c) {
  for (int r = 0; r < c.Rows(); ++r) {
    std::string line(c.Columns(), static_cast<char>('a' + r));
    c.WriteChars(0, r, line.data(), line.size(), 0x07);
  }
}

TEST(CellConsole, WritesContinueOnTheNextRowAndStopAtTheEnd) {
  P::MemoryConsole c(4, 3);
  // Starting at column 2 of a 4-wide screen, two characters fit on row 0 and the other two wrap
  // onto row 1 with the same attribute. Cells left untouched keep attribute 0x07.
  c.WriteChars(2, 0, "wxyz", 4, 0x1E);
  EXPECT_EQ(RowText(c, 0), "  wx");
  EXPECT_EQ(RowText(c, 1), "yz  ");
  EXPECT_EQ(P::CellAttribute(c.At(1, 1)), 0x1E);
  EXPECT_EQ(P::CellAttribute(c.At(2, 1)), 0x07);
  c.WriteChars(2, 2, "0123456789", 10, 0x07);  // clipped at the last cell
  EXPECT_EQ(RowText(c, 2), "  01");
  c.WriteChars(4, 0, "q", 1, 0x07);  // outside: nothing
  c.WriteChars(0, 3, "q", 1, 0x07);
  P::Cell cells[20];
  // Reading from column 3 of the last row returns only the one cell left on the screen.
  EXPECT_EQ(c.ReadCells(3, 2, cells, 20), 1u);
  EXPECT_EQ(P::CellChar(cells[0]), '1');
  EXPECT_EQ(c.ReadCells(0, 3, cells, 20), 0u);
  const P::Cell two[] = {P::MakeCell('A', 0x70), P::MakeCell('B', 0x70)};
  c.WriteCells(3, 0, two, 2);
  EXPECT_EQ(RowText(c, 0), "  wA");
  EXPECT_EQ(c.At(0, 1), P::MakeCell('B', 0x70));
}

TEST(CellConsole, ScrollingMovesOnlyTheRectangle) {
  struct Case {
    bool up;
    int left, top, right, bottom, lines;
    const char* rows[5];
  } cases[] = {
      {true, 1, 1, 3, 3, 1, {"aaaaa", "bcccb", "cdddc", "d---d", "eeeee"}},
      {false, 1, 1, 3, 3, 1, {"aaaaa", "b---b", "cbbbc", "dcccd", "eeeee"}},
      {true, 0, 0, 4, 4, 2, {"ccccc", "ddddd", "eeeee", "-----", "-----"}},
      {true, 0, 0, 4, 4, 99, {"-----", "-----", "-----", "-----", "-----"}},  // more lines than rows: clear
      {false, 2, 3, 200, 200, 1, {"aaaaa", "bbbbb", "ccccc", "dd---", "eeddd"}},  // clipped to the screen
      {true, 3, 1, 1, 3, 1, {"aaaaa", "bbbbb", "ccccc", "ddddd", "eeeee"}},  // right < left: nothing
  };
  for (const Case& k : cases) {
    P::MemoryConsole c(5, 5);
    FillRows(c);
    // Vacated cells are filled with '-', so each expected row shows exactly which cells the scroll
    // cleared.
    const P::Cell fill = P::MakeCell('-', 0x4F);
    // For example, scrolling up the rectangle of columns 1–3 and rows 1–3 by one line moves rows 2
    // and 3 up inside it and fills its bottom row with '-'. Columns 0 and 4 and rows 0 and 4 are
    // left alone.
    if (k.up) {
      c.ScrollUp(k.left, k.top, k.right, k.bottom, k.lines, fill);
    } else {
      c.ScrollDown(k.left, k.top, k.right, k.bottom, k.lines, fill);
    }
    for (int r = 0; r < 5; ++r) EXPECT_EQ(RowText(c, r), k.rows[r]) << "case row " << r << " up=" << k.up;
  }
}

TEST(CellConsole, CursorStaysOnTheScreen) {
  P::MemoryConsole c(10, 4);
  std::uint16_t x = 99, y = 99;
  c.GetCursor(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // Valid positions are 0..Columns-1 and 0..Rows-1. An out-of-range request fails and leaves the
  // cursor where it was.
  EXPECT_EQ(c.SetCursor(9, 3), P::NO_ERROR);
  EXPECT_EQ(c.SetCursor(10, 0), P::ERROR_INVALID_PARAMETER);
  EXPECT_EQ(c.SetCursor(0, 4), P::ERROR_INVALID_PARAMETER);
  c.GetCursor(&x, &y);
  EXPECT_EQ(x, 9);
  EXPECT_EQ(y, 3);
  // A smaller mode keeps the cursor inside and the top-left contents.
  c.WriteChars(0, 0, "hello", 5, 0x07);
  P::VideoModeInfo m;
  c.GetMode(&m);
  m.columns = 3;
  m.rows = 2;
  // Shrinking to 3 by 2 pulls the cursor from (9, 3) to the last cell, (2, 1), and keeps "hel"
  // from row 0.
  EXPECT_EQ(c.SetMode(m), P::NO_ERROR);
  c.GetCursor(&x, &y);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 1);
  EXPECT_EQ(RowText(c, 0), "hel");
  m.columns = 0;
  // A width of 0 or 256 is refused, and the mode stays 3 columns wide.
  EXPECT_EQ(c.SetMode(m), P::ERROR_INVALID_PARAMETER);
  m.columns = 256;
  EXPECT_EQ(c.SetMode(m), P::ERROR_INVALID_PARAMETER);
  EXPECT_EQ(c.Columns(), 3);
}

TEST(MemoryConsole, ScriptedKeysMouseAndTones) {
  P::FakeClock clock;
  P::SetClockSource(&clock);
  P::MemoryConsole c;
  c.PushText("aB\r");
  // PushKey adds a raw stroke with character 0 and scan code 0x3B after the scripted text.
  c.PushKey(0, 0x3B);
  P::KeyStroke k;
  // PeekKey shows the first stroke without removing it, so the next ReadKey still returns 'a'.
  ASSERT_TRUE(c.PeekKey(&k));
  EXPECT_EQ(k, (P::KeyStroke{'a', 0x1E, 0x40, 0}));
  ASSERT_TRUE(c.ReadKey(&k, true));
  ASSERT_TRUE(c.ReadKey(&k, true));
  // The capital letter comes with the left-shift flag set.
  EXPECT_EQ(k, (P::KeyStroke{'B', 0x30, 0x40, P::KBD_LEFT_SHIFT}));
  ASSERT_TRUE(c.ReadKey(&k, true));
  EXPECT_EQ(k.scanCode, 0x1C);
  ASSERT_TRUE(c.ReadKey(&k, false));
  EXPECT_EQ(k.scanCode, 0x3B);
  EXPECT_TRUE(c.InputEnded());
  EXPECT_FALSE(c.ReadKey(&k, true));  // the script has ended: no wait forever

  P::MouseReport m{P::MOUSE_LEFT, 3, 4, 5};
  c.PushMouse(m);
  P::MouseReport got;
  EXPECT_FALSE(c.ReadMouse(&got));  // reporting is off
  c.EnableMouse(true);
  ASSERT_TRUE(c.ReadMouse(&got));
  EXPECT_EQ(got, m);

  const std::uint32_t before = P::QueryMsCount();
  c.Beep(440, 100);
  c.Bell();
  // Only the tone advances the fake clock, by its 100 ms. Bell takes no time and is counted
  // separately.
  EXPECT_EQ(P::QueryMsCount() - before, 100u);
  ASSERT_EQ(c.Tones().size(), 1u);
  EXPECT_EQ(c.Tones()[0], (std::pair<std::uint32_t, std::uint32_t>{440, 100}));
  EXPECT_EQ(c.Bells(), 1u);
  P::SetClockSource(nullptr);
}

}  // namespace
