/*
 * Tests the console's window, cursor, attribute and text-mode state on the fixture's 80x25 memory
 * console. Windows are given 1-based and inclusive, but WindowTopLeft and WindowBottomRight store
 * them 0-based, packed with the column in the low byte and the row in the high byte. CursorColumn
 * and CursorRow report the cursor 1-based and relative to the window, while the fixture's Cursor
 * reads the physical screen position. All tests share the console's globals, so each one relies on
 * SetUp and ConsoleInit to reset them first.
 */
#include "console_fixture.h"

namespace ConsoleTest {
namespace {

using namespace Console;

class Window : public ConsoleFixture {};

TEST_F(Window, InvalidWindowsAreIgnored) {
  struct Case {
    int x1, y1, x2, y2;
  } invalid[] = {{0, 1, 80, 25}, {10, 1, 5, 25}, {1, 0, 80, 25}, {1, 10, 80, 5}, {1, 1, 81, 25}, {1, 1, 80, 26}};
  for (const Case& c : invalid) {
    SetWindow(11, 6, 30, 10);
    MoveCursor(3, 2);
    SetWindow(static_cast<std::uint8_t>(c.x1), static_cast<std::uint8_t>(c.y1), static_cast<std::uint8_t>(c.x2),
              static_cast<std::uint8_t>(c.y2));
    // 0x050A is the window set just before, (11, 6) minus one in each coordinate, with row 5 in
    // the high byte. 0x091D packs (30, 10) as column 29 and row 9.
    EXPECT_EQ(WindowTopLeft, 0x050Au) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
    EXPECT_EQ(WindowBottomRight, 0x091Du);
    EXPECT_EQ(CursorColumn(), 3);
    EXPECT_EQ(CursorRow(), 2);
  }
}

TEST_F(Window, SetWindowHomesTheCursor) {
  SetWindow(11, 6, 30, 10);
  // (11, 6) is stored as column 10 and row 5, and (30, 10) as column 29 and row 9.
  EXPECT_EQ(WindowTopLeft, 10u | 5u << 8);
  EXPECT_EQ(WindowBottomRight, 29u | 9u << 8);
  int c, r;
  // The physical cursor moves to the window's top-left cell, screen column 10 and row 5, which is
  // window position (1, 1).
  Cursor(&c, &r);
  EXPECT_EQ(c, 10);
  EXPECT_EQ(r, 5);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
  SetWindow(1, 1, 80, 25);  // the whole screen is valid too
  EXPECT_EQ(WindowBottomRight, 79u | 24u << 8);
}

TEST_F(Window, InvalidMovesLeaveTheCursor) {
  SetWindow(11, 6, 30, 10);
  MoveCursor(4, 3);
  // The window is 20 columns by 5 rows, so column 0, a column above 20, row 0 or a row above 5 is
  // ignored. 255 shows that large values do not wrap around.
  for (auto [x, y] : {std::pair{0, 5}, {5, 0}, {21, 1}, {1, 6}, {255, 255}}) {
    MoveCursor(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y));
    EXPECT_EQ(CursorColumn(), 4) << x << "," << y;
    EXPECT_EQ(CursorRow(), 3);
  }
  // Window position (20, 5) maps to screen column 10 + 19 = 29 and screen row 5 + 4 = 9.
  MoveCursor(20, 5);  // the window's last cell
  int c, r;
  Cursor(&c, &r);
  EXPECT_EQ(c, 29);
  EXPECT_EQ(r, 9);
}

TEST_F(Window, ClearingInsertingAndDeletingStayInsideTheWindow) {
  FillScreen();
  SetWindow(11, 6, 30, 10);  // screen rows 5-9, columns 10-29
  TextAttribute = 0x1F;
  // Window row 2 is screen row 6, which FillScreen filled with 'A' + 6 = 'G'.
  MoveCursor(5, 2);  // screen row 6
  DeleteLine();
  // DeleteLine moves window rows 3-5 (screen rows 7-9) up by one. It blanks the bottom window row
  // with spaces in the current TextAttribute, 0x1F.
  EXPECT_EQ(Row(6, 10, 20), std::string(20, 'H'));  // row 7's text moved up
  EXPECT_EQ(Row(9, 10, 20), std::string(20, ' '));
  EXPECT_EQ(Attr(10, 9), 0x1Fu);
  EXPECT_EQ(Row(6, 0, 10), std::string(10, 'G'));  // outside the window: untouched
  EXPECT_EQ(Row(6, 30, 50), std::string(50, 'G'));
  InsertLine();
  EXPECT_EQ(Row(6, 10, 20), std::string(20, ' '));
  EXPECT_EQ(Row(7, 10, 20), std::string(20, 'H'));
  // InsertLine pushes the rows from the cursor row downward and blanks the cursor row. The row
  // above the cursor and the cursor position are left unchanged.
  EXPECT_EQ(Row(5, 10, 20), std::string(20, 'F'));
  EXPECT_EQ(CursorColumn(), 5);
  EXPECT_EQ(CursorRow(), 2);

  MoveCursor(15, 1);
  ClearToLineEnd();
  // Window column 15 is screen column 24, so clearing through window column 20 (screen column 29)
  // blanks 6 cells. Screen column 30, outside the window, keeps its 'F'.
  EXPECT_EQ(Row(5, 10, 20), std::string(14, 'F') + std::string(6, ' '));
  EXPECT_EQ(Row(5, 30, 1), "F");
  EXPECT_EQ(CursorColumn(), 15);

  ClearWindow();
  for (int r = 5; r <= 9; ++r) {
    EXPECT_EQ(Row(r, 10, 20), std::string(20, ' '));
    EXPECT_EQ(Attr(10, r), 0x1Fu);
    EXPECT_EQ(Attr(29, r), 0x1Fu);
  }
  // Rows 4 and 10 lie just outside the window and keep their 'E' and 'K'.
  EXPECT_EQ(Row(4, 10, 20), std::string(20, 'E'));
  EXPECT_EQ(Row(10, 10, 20), std::string(20, 'K'));
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
}

// Worked cases for the attribute byte. SetForeground(20) turns 0x07 into 0x84: colour 20 & 15 = 4,
// plus the blink bit. SetForeground(1) on 0xF7 gives 0x71, which keeps background 7 and drops the
// blink bit. SetBackground(9) gives 0x17, because only 9 & 7 = 1 is used. SetBackground(2) on 0x8E
// gives 0xAE, which keeps both blink and foreground.
TEST_F(Window, Attributes) {
  struct Case {
    unsigned before;
    void (*op)();
    unsigned after;
  } cases[] = {
      {0x07, [] { SetForeground(20); }, 0x84},  // above 15: colour c and 15, blinking
      {0x07, [] { SetForeground(14); }, 0x0E},
      {0xF7, [] { SetForeground(1); }, 0x71},  // the blink bit goes with the foreground
      {0x07, [] { SetBackground(9); }, 0x17},
      {0x8E, [] { SetBackground(2); }, 0xAE},
      {0x0F, DimText, 0x07},
      {0x07, BrightText, 0x0F},
      {0x4E, NormalText, 0x07},
  };
  for (const Case& c : cases) {
    TextAttribute = static_cast<std::uint8_t>(c.before);
    c.op();
    EXPECT_EQ(TextAttribute, c.after) << std::hex << c.before;
  }
}

TEST_F(Window, TextModes) {
  struct Case {
    std::uint16_t mode;
    int columns, rows;
    unsigned type, colorBits, code;
  } cases[] = {
      {ModeBw40, 40, 25, 5, 4, ModeBw40},
      {ModeColor40, 40, 25, 1, 4, ModeColor40},
      {ModeBw80, 80, 25, 5, 4, ModeBw80},
      {ModeColor80, 80, 25, 1, 4, ModeColor80},
      {ModeMono, 80, 25, 0, 0, ModeMono},
      {ModeColor80 | ModeFont8x8, 80, 50, 1, 4, ModeColor80 | ModeFont8x8},
  };
  // Each case starts with a non-default attribute, a small window and a mark at (0, 0). This shows
  // that SetTextMode resets all three: it clears the screen, restores the full window and sets the
  // attribute to NormalAttribute. ModeFont8x8 doubles the row count to 50.
  for (const Case& c : cases) {
    TextAttribute = 0x4E;
    SetWindow(2, 2, 10, 10);
    screen.WriteChars(0, 0, "x", 1, 0x07);
    SetTextMode(c.mode);
    P::VideoModeInfo m;
    screen.GetMode(&m);
    EXPECT_EQ(m.columns, c.columns) << c.mode;
    EXPECT_EQ(m.rows, c.rows) << c.mode;
    EXPECT_EQ(m.type, c.type) << c.mode;
    EXPECT_EQ(m.colorBits, c.colorBits) << c.mode;
    EXPECT_EQ(ScreenModeCode, c.code) << c.mode;
    EXPECT_EQ(TextAttribute, NormalAttribute);
    EXPECT_EQ(WindowTopLeft, 0u);
    EXPECT_EQ(WindowBottomRight, (c.columns - 1u) | (c.rows - 1u) << 8);
    EXPECT_EQ(P::CellChar(screen.At(0, 0)), ' ');  // cleared
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 1);
  }
}

// In the first pass, ConsoleInit finds a graphics-type mode and switches to 80x25 colour text. The
// switch clears the screen, so the cell under the cursor no longer holds 0x9E. In the second pass,
// 0x9E under the cursor becomes 0x1E, because bit 7 is dropped.
TEST_F(Window, InitLeavesAGraphicsModeAndTakesTheAttributeUnderTheCursor) {
  screen.WriteChars(5, 3, "x", 1, 0x9E);
  screen.SetCursor(5, 3);
  P::VideoModeInfo m;
  screen.GetMode(&m);
  m.columns = 40;
  screen.SetMode(m);
  screen.SetModeType(P::VGMT_OTHER | P::VGMT_GRAPHICS);
  ConsoleInit();
  screen.GetMode(&m);
  EXPECT_EQ(m.type, P::VGMT_OTHER);  // switched to colour 80x25 text
  EXPECT_EQ(m.columns, 80);
  EXPECT_EQ(ScreenModeCode, ModeColor80);
  EXPECT_EQ(NormalAttribute, 0x07);  // the switch cleared the screen

  screen.WriteChars(5, 3, "x", 1, 0x9E);
  screen.SetCursor(5, 3);
  ConsoleInit();
  EXPECT_EQ(NormalAttribute, 0x1E);  // without the blink bit
  EXPECT_EQ(TextAttribute, 0x1E);
  EXPECT_EQ(WindowTopLeft, 0u);
  EXPECT_EQ(WindowBottomRight, 79u | 24u << 8);
  EXPECT_GE(DelayLoopCount, 1u);
  EXPECT_EQ(System::StandardOutput.handle, 0xFFFFFFFFu);
  EXPECT_EQ(System::StandardOutput.mode, System::ModeOutput);
  EXPECT_EQ(System::StandardInput.mode, System::ModeInput);
}

// Worked mappings: 80x25 colour gives 3, 40 colour gives 1, 40 black-and-white gives 0, 80
// black-and-white gives 2, and mono gives 7. With more than 25 rows, 0x100 is added: 80x43 colour
// gives 0x103. 132 columns black-and-white gives 0x102, the same low byte as 80 columns. 24 rows
// give plain 3.
TEST_F(Window, ScreenModeCodeOfTheScreen) {
  struct Case {
    int columns, rows;
    unsigned type, colorBits, code;
  } cases[] = {
      {80, 25, 1, 4, 3}, {40, 25, 1, 4, 1},      {40, 25, 5, 4, 0},        {80, 25, 5, 4, 2},
      {80, 25, 0, 0, 7}, {80, 43, 1, 4, 0x103}, {132, 60, 5, 4, 0x102}, {80, 24, 1, 4, 3},
  };
  for (const Case& c : cases) {
    P::VideoModeInfo m;
    m.columns = static_cast<std::uint16_t>(c.columns);
    m.rows = static_cast<std::uint16_t>(c.rows);
    m.type = static_cast<std::uint8_t>(c.type);
    m.colorBits = static_cast<std::uint8_t>(c.colorBits);
    screen.SetMode(m);
    EXPECT_EQ(ReadScreenModeCode(), c.code) << c.columns << "x" << c.rows;
  }
}

}  // namespace
}  // namespace ConsoleTest
