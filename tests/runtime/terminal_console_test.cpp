/*
 * Checks the terminal console from two sides. ScreenRenderer turns attribute bytes and cell arrays
 * into escape sequences, and TerminalConsole drives a pseudo-terminal. Output is fed into a
 * VtScreen emulator and compared cell by cell with the console's own cells, and byte counts show
 * that only changes are sent. The fixture records the pty's termios before each test, so the tests
 * can check what raw mode turns off and that ReleaseDevice puts the terminal back. Further tests
 * cover key and mouse decoding, full-width scrolls done by the terminal, and redrawing after a
 * resize.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "runtime/platform/memory_console.h"
#include "runtime/platform/terminal_console.h"
#include "runtime/platform/terminal_modes.h"
#include "runtime/platform/terminal_output.h"
#include "support/pty.h"
#include "support/vt_screen.h"

namespace {

namespace P = System::Platform;

// Walks the console's rows and columns, so the emulator must be at least that large; ASSERT stops
// at the first mismatching cell.
void ExpectSameCells(const P::CellConsole& console, const TestSupport::VtScreen& vt) {
  for (int r = 0; r < console.Rows(); ++r) {
    for (int c = 0; c < console.Columns(); ++c) {
      P::Cell want = console.At(static_cast<std::uint16_t>(c), static_cast<std::uint16_t>(r));
      if (P::CellChar(want) == 0) want = P::MakeCell(' ', P::CellAttribute(want));  // NUL shows as a blank
      ASSERT_EQ(vt.At(c, r), want) << "cell " << c << "," << r;
    }
  }
}

TEST(ScreenRenderer, AttributesToSgr) {
  struct Case {
    unsigned attribute;
    P::ColorRendering colors;
    const char* sgr;
  } cases[] = {
      {0x07, P::ColorRendering::Palette16, "\x1b[0;37;40m"},
      {0x1E, P::ColorRendering::Palette16, "\x1b[0;93;44m"},
      {0xCF, P::ColorRendering::Palette16, "\x1b[0;97;101m"},  // bit 7: bright background
      {0x36, P::ColorRendering::Palette16, "\x1b[0;33;46m"},   // brown and cyan in ANSI order
      {0x06, P::ColorRendering::TrueColor, "\x1b[0;38;2;170;85;0;48;2;0;0;0m"},
      {0x9F, P::ColorRendering::TrueColor, "\x1b[0;38;2;255;255;255;48;2;85;85;255m"},
      {0x07, P::ColorRendering::Monochrome, "\x1b[0m"},
      {0x0F, P::ColorRendering::Monochrome, "\x1b[0;1m"},
      {0x70, P::ColorRendering::Monochrome, "\x1b[0;7m"},
      {0x01, P::ColorRendering::Monochrome, "\x1b[0;4m"},
      {0x00, P::ColorRendering::Monochrome, "\x1b[0;8m"},
  };
  // The expected strings show the low four bits choosing the foreground and the bits above them
  // choosing the background: 0x1E gives foreground 93 and background 44. Every string starts with
  // 0, so no earlier attribute carries over.
  for (const Case& c : cases) {
    std::string out;
    P::ScreenRenderer::AppendAttribute(static_cast<unsigned char>(c.attribute), c.colors, &out);
    EXPECT_EQ(out, c.sgr) << std::hex << c.attribute;
  }
}

TEST(ScreenRenderer, DrawsOnlyChangesAndNeverControlBytes) {
  P::MemoryConsole cells(20, 4);
  P::ScreenRenderer renderer;
  TestSupport::VtScreen vt(20, 4);
  std::string all;
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    // 256 characters cover only the 80 cells, so each cell keeps the last value written to it;
    // cell (0,0) gets 0, 80, 160 and finally 240, with attribute 240.
    cells.WriteChars(static_cast<std::uint16_t>(c % 20), static_cast<std::uint16_t>(c / 20 % 4), &ch, 1,
                     static_cast<unsigned char>(c));
  }
  cells.SetCursor(5, 2);
  std::string out;
  // The renderer has drawn nothing yet, so every cell is sent.
  renderer.Render(cells.Cells().data(), 20, 4, 0, 3, 5, 2, P::CursorShape{}, &out);
  vt.Feed(out);
  // Zero unknown sequences means the emulator understood every byte the renderer wrote.
  EXPECT_EQ(vt.Unknown(), 0);
  ExpectSameCells(cells, vt);
  EXPECT_EQ(vt.CursorColumn(), 5);
  EXPECT_EQ(vt.CursorRow(), 2);
  for (unsigned char b : out) {
    // Control bytes held in cells must be drawn as glyphs and never reach the terminal raw; only
    // ESC may appear below 0x20.
    EXPECT_TRUE(b >= 0x20 || b == 0x1B) << int(b);
  }
  // One changed cell: a move, its colour and the glyph; then the cursor.
  cells.WriteChars(10, 3, "\xdb", 1, 0x4F);
  out.clear();
  renderer.Render(cells.Cells().data(), 20, 4, 3, 3, 5, 2, P::CursorShape{}, &out);
  // Expected: a move to row 4, column 11 (1-based), the SGR for 0x4F, the glyph's bytes, then a
  // move back to the cursor at row 3, column 6.
  EXPECT_EQ(out, "\x1b[4;11H\x1b[0;97;41m\xe2\x96\x88\x1b[3;6H");
  // Nothing changed: nothing written.
  out.clear();
  renderer.Render(cells.Cells().data(), 20, 4, 0, 3, 5, 2, P::CursorShape{}, &out);
  // The renderer remembers what it last drew, so an unchanged frame produces no bytes.
  EXPECT_EQ(out, "");
  // Cursor shape: hidden, then a block.
  renderer.Render(cells.Cells().data(), 20, 4, 1, 0, 5, 2, P::CursorShape{14, 15, true}, &out);
  EXPECT_EQ(out, "\x1b[?25l");
  out.clear();
  renderer.Render(cells.Cells().data(), 20, 4, 1, 0, 5, 2, P::CursorShape{1, 15, false}, &out);
  EXPECT_EQ(out, "\x1b[?25h\x1b[2 q");
}

class TerminalConsoleTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.Ok());
    // Records the slave's terminal settings before the console changes them, so a test can check
    // that they come back after ReleaseDevice.
    tcgetattr(pty.Slave(), &before);
  }
  TestSupport::Pty pty{40, 12};
  termios before{};
};

TEST_F(TerminalConsoleTest, OutputReproducesTheCells) {
  P::TerminalConsole console(pty.Slave(), false);
  EXPECT_EQ(console.Columns(), 40);
  EXPECT_EQ(console.Rows(), 12);
  TestSupport::VtScreen vt(40, 12);
  // Constructing the console sends nothing; terminal mode starts only with the first Flush, as the
  // checks below show.
  EXPECT_EQ(pty.Take(), "");  // nothing happens before the first output
  EXPECT_FALSE(P::TerminalModeActive());

  // The 14 bytes include control bytes, a complete escape sequence and bytes above 0x7F. All of
  // them must end up as cell characters, and the emulator must still see no unknown sequence.
  console.WriteChars(0, 0, "Hello \x01\x1b[31m\x7f\xb0\xc9", 14, 0x1E);
  console.ScrollDown(2, 1, 30, 10, 2, P::MakeCell('.', 0x20));
  // Writes from column 38 of a 40-column screen on its last row. With auto-wrap off, writing the
  // last cell cannot scroll the terminal.
  console.WriteChars(38, 11, "end of screen", 13, 0x8C);
  console.SetCursor(3, 4);
  console.Flush();
  EXPECT_TRUE(P::TerminalModeActive());
  vt.Feed(pty.Take());
  EXPECT_EQ(vt.Unknown(), 0);
  EXPECT_TRUE(vt.Mode("1049"));  // alternate screen
  EXPECT_FALSE(vt.Mode("7"));    // no auto-wrap
  ExpectSameCells(console, vt);
  EXPECT_EQ(vt.CursorColumn(), 3);
  EXPECT_EQ(vt.CursorRow(), 4);

  console.ScrollUp(0, 0, 39, 11, 3, P::MakeCell(' ', 0x07));
  console.WriteChars(5, 5, "x", 1, 0x07);
  console.Bell();
  vt.Feed(pty.Take());
  ExpectSameCells(console, vt);
  EXPECT_EQ(vt.Bells(), 1);

  // A one-cell change costs a few bytes.
  const std::uint64_t written = console.BytesWritten();
  // After the first full draw, one changed cell must cost at most 20 bytes, so the console sends
  // only the difference.
  console.WriteChars(7, 7, "y", 1, 0x07);
  console.Flush();
  EXPECT_LE(console.BytesWritten() - written, 20u);
  vt.Feed(pty.Take());
  ExpectSameCells(console, vt);

  // Releasing must leave the alternate screen, show the cursor and restore the termios flags
  // recorded in SetUp.
  console.ReleaseDevice();
  const std::string tail = pty.Take();
  EXPECT_NE(tail.find("\x1b[?1049l"), std::string::npos);
  EXPECT_NE(tail.find("\x1b[?25h"), std::string::npos);
  termios after{};
  tcgetattr(pty.Slave(), &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_FALSE(P::TerminalModeActive());
  // After the release the screen changes only in the cells.
  console.WriteChars(0, 0, "z", 1, 0x07);
  // After the release a write still updates the cells but sends nothing to the device.
  console.Flush();
  EXPECT_EQ(pty.Take(), "");
  EXPECT_EQ(P::CellChar(console.At(0, 0)), 'z');
}

TEST_F(TerminalConsoleTest, FullWidthScrollingLetsTheTerminalScroll) {
  P::TerminalConsole console(pty.Slave(), false);
  TestSupport::VtScreen vt(40, 12);
  for (int r = 0; r < 12; ++r) {
    const std::string line = "line " + std::to_string(r) + std::string(30, static_cast<char>('a' + r));
    // Each row gets its own attribute, so a row drawn in the wrong place fails the cell
    // comparison.
    console.WriteChars(0, static_cast<std::uint16_t>(r), line.data(), line.size(), static_cast<unsigned char>(0x10 + r));
  }
  console.Flush();
  vt.Feed(pty.Take());
  // Three lines run off the top: three terminal scrolls, and only the new
  // bottom lines are drawn.
  const std::uint64_t written = console.BytesWritten();
  // Each pass scrolls the whole screen up by one line and writes a new bottom line. The emulator
  // counting 3 scrolls shows the console sent terminal scroll commands instead of redrawing all 12
  // rows.
  for (int k = 0; k < 3; ++k) {
    console.ScrollUp(0, 0, 39, 11, 1, P::MakeCell(' ', 0x07));
    console.WriteChars(0, 11, "new", 3, 0x1E);
  }
  console.Flush();
  // Drawn from the cells, the 12 shifted rows would cost more than 500.
  EXPECT_LT(console.BytesWritten() - written, 300u);
  vt.Feed(pty.Take());
  EXPECT_EQ(vt.Scrolls(), 3);
  ExpectSameCells(console, vt);
  // A scroll inside a narrower rectangle is drawn from the cells.
  console.ScrollUp(5, 2, 20, 6, 1, P::MakeCell('-', 0x4F));
  // The rectangle covers columns 5..20 only, so the terminal cannot scroll it. The scroll count
  // stays at 3, and the cells are redrawn.
  console.Flush();
  vt.Feed(pty.Take());
  EXPECT_EQ(vt.Scrolls(), 3);
  EXPECT_EQ(vt.Unknown(), 0);
  ExpectSameCells(console, vt);
  console.ReleaseDevice();
}

TEST_F(TerminalConsoleTest, KeysFromTheTerminal) {
  P::TerminalConsole console(pty.Slave(), false);
  P::KeyStroke k;
  // The first key query switches the device to raw mode: no line editing and no echo, ISIG kept,
  // and ICRNL off so Enter arrives as CR.
  EXPECT_FALSE(console.PeekKey(&k));  // enters raw mode
  termios raw{};
  tcgetattr(pty.Slave(), &raw);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_NE(raw.c_lflag & ISIG, 0u);  // Ctrl-C stays the break signal
  EXPECT_EQ(raw.c_iflag & ICRNL, 0u);

  // Four keys in one write: an arrow sequence, 'a', CR, and an arrow sequence whose modifier 5
  // yields KBD_CTRL below.
  pty.Type("\x1b[A" "a\r\x1b[1;5D");
  ASSERT_TRUE(console.ReadKey(&k, true));
  EXPECT_EQ(k, (P::KeyStroke{0, 0x48, 0x40, 0}));
  // PeekKey does not consume the key: the next ReadKey returns the same 'a'.
  ASSERT_TRUE(console.PeekKey(&k));
  EXPECT_EQ(k.character, 'a');
  ASSERT_TRUE(console.ReadKey(&k, true));
  EXPECT_EQ(k.character, 'a');
  ASSERT_TRUE(console.ReadKey(&k, true));
  EXPECT_EQ(k, (P::KeyStroke{0x0D, 0x1C, 0x40, 0}));
  ASSERT_TRUE(console.ReadKey(&k, true));
  EXPECT_EQ(k, (P::KeyStroke{0, 0x73, 0x40, P::KBD_CTRL}));
  // A lone Esc comes after the timeout.
  pty.Type("\x1b");
  // A single ESC byte could start a sequence; ReadKey returns it as the Esc key only after the
  // timeout runs out.
  ASSERT_TRUE(console.ReadKey(&k, true));
  EXPECT_EQ(k, (P::KeyStroke{0x1B, 0x01, 0x40, 0}));
  // Mouse reports go to the mouse queue, only while enabled.
  console.EnableMouse(true);
  // The report names button 0 at column 3, row 4, counted from 1; it comes out as MOUSE_LEFT at
  // column 2, row 3, counted from 0. The 'q' after it still reaches the key queue.
  pty.Type("\x1b[<0;3;4Mq");
  ASSERT_TRUE(console.ReadKey(&k, true));
  EXPECT_EQ(k.character, 'q');
  P::MouseReport m;
  ASSERT_TRUE(console.ReadMouse(&m));
  EXPECT_EQ(m.buttons, P::MOUSE_LEFT);
  EXPECT_EQ(m.column, 2);
  EXPECT_EQ(m.row, 3);
  console.ReleaseDevice();
}

TEST_F(TerminalConsoleTest, ResizeAndRedraw) {
  P::TerminalConsole console(pty.Slave(), false);
  TestSupport::VtScreen small(40, 12);
  console.WriteChars(0, 0, "top left", 8, 0x07);
  console.Flush();
  small.Feed(pty.Take());
  pty.Resize(50, 14);
  raise(SIGWINCH);  // the test is not the terminal's foreground process
  // Flush takes up the new size and redraws every cell on a cleared screen, so a fresh 50x14
  // emulator sees the whole picture.
  console.Flush();
  EXPECT_EQ(console.Columns(), 50);
  EXPECT_EQ(console.Rows(), 14);
  TestSupport::VtScreen big(50, 14);
  big.Feed(pty.Take());  // everything again, on a cleared screen
  ExpectSameCells(console, big);
  EXPECT_EQ(big.RowText(0).substr(0, 8), "top left");
  console.ReleaseDevice();
}

}  // namespace
