// The same console operations on the memory console and on a terminal (a
// pseudo-terminal read back through a terminal model) give the same screen.
#include <gtest/gtest.h>

#include "console/console.h"
#include "runtime/platform/memory_console.h"
#include "runtime/platform/terminal_console.h"
#include "support/pty.h"
#include "support/vt_screen.h"

namespace ConsoleTest {
namespace {

namespace P = System::Platform;
using namespace Console;

// Runs one fixed sequence of calls on whichever console is active, so the memory run and the
// terminal run see identical input. It opens with ConsoleInit, so the second run starts from the
// same window, attribute and cursor as the first. It covers nested windows, text that wraps,
// inserting and deleting lines, a foreground above 15, a BEL byte and high-byte glyphs.
void Operations() {
  ConsoleInit();
  SetBackground(1);
  SetForeground(14);
  ClearWindow();
  ConsoleWriteText(12, "Full screen\n");
  SetWindow(10, 4, 40, 9);
  SetBackground(4);
  SetForeground(15);
  ClearWindow();
  for (int i = 0; i < 9; ++i) ConsoleWriteText(33, "a line that wraps in the window\r\n");
  MoveCursor(3, 2);
  InsertLine();
  SetForeground(20);
  // The length 9 includes the \x07 byte, which is where the single bell the test expects comes
  // from.
  ConsoleWriteText(9, "inserted\x07");
  MoveCursor(1, 4);
  DeleteLine();
  MoveCursor(5, 5);
  ClearToLineEnd();
  SetWindow(50, 15, 70, 20);
  NormalText();
  // The length 20 counts each escape as one byte: 4 + " box " 5 + 2 + " glyphs" 7 + CR LF 2.
  ConsoleWriteText(20, "\xc9\xcd\xcd\xbb box \x01\x02 glyphs\r\n");
}

TEST(TerminalScreen, SameScreenAsTheMemoryConsole) {
  P::MemoryConsole memory(80, 25);
  P::SetActiveConsole(&memory);
  Operations();

  TestSupport::Pty pty(80, 25);
  ASSERT_TRUE(pty.Ok());
  {
    P::TerminalConsole terminal(pty.Slave(), false);
    P::SetActiveConsole(&terminal);
    Operations();
    TestSupport::VtScreen vt(80, 25);
    // Everything the terminal console wrote to the pseudo-terminal is replayed through the model.
    // Unknown() must be 0, so the model recognised every escape sequence that was emitted.
    vt.Feed(pty.Take());
    EXPECT_EQ(vt.Unknown(), 0);
    EXPECT_EQ(vt.Bells(), 1);
    for (int r = 0; r < 25; ++r) {
      for (int c = 0; c < 80; ++c) {
        // Each cell is checked twice: the model's screen against the memory console, and the
        // terminal console's own buffer against the memory console. ASSERT stops at the first
        // mismatch and prints the coordinates and the row text.
        ASSERT_EQ(vt.At(c, r), memory.At(static_cast<std::uint16_t>(c), static_cast<std::uint16_t>(r)))
            << c << "," << r << ": " << vt.RowText(r);
        ASSERT_EQ(terminal.At(static_cast<std::uint16_t>(c), static_cast<std::uint16_t>(r)),
                  memory.At(static_cast<std::uint16_t>(c), static_cast<std::uint16_t>(r)));
      }
    }
    std::uint16_t mc, mr;
    memory.GetCursor(&mc, &mr);
    EXPECT_EQ(vt.CursorColumn(), mc);
    EXPECT_EQ(vt.CursorRow(), mr);
    // The active console is cleared before the terminal object goes out of scope, so the global is
    // not left pointing at it.
    P::SetActiveConsole(nullptr);
    terminal.ReleaseDevice();
  }
}

}  // namespace
}  // namespace ConsoleTest
