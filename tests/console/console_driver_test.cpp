/*
 * Tests the console driver on the fixture's in-memory screen: window-relative output, scrolling
 * and control characters, the standard output and input text records, the line editor, extended
 * keys, the break filter installed as SystemExceptionHook, and timed waits. MoveCursor,
 * CursorColumn and CursorRow use 1-based window coordinates. Row, Attr and At take 0-based screen
 * coordinates, so a window at column 11 and row 6 starts at Row(5, 10, …). The fixture's
 * FillScreen gives screen row r the letter 'A' + r.
 */
#include <cstring>

#include "console_fixture.h"
#include "runtime/exception_hooks.h"

namespace ConsoleTest {
namespace {

using namespace Console;

class Output : public ConsoleFixture {};

// The 81st character wraps past the bottom row, which scrolls the whole screen once and puts that
// character at column 1 of row 25.
TEST_F(Output, EightyOneCharactersOnTheBottomRowScrollOnce) {
  FillScreen();
  MoveCursor(1, 25);
  Write(std::string(81, 'x'));
  EXPECT_EQ(Row(23), std::string(80, 'x'));
  EXPECT_EQ(Row(24), "x" + std::string(79, ' '));
  EXPECT_EQ(Row(22), std::string(80, 'X'));  // row 23's text moved up once
  EXPECT_EQ(Row(0), std::string(80, 'B'));
  EXPECT_EQ(CursorColumn(), 2);
  EXPECT_EQ(CursorRow(), 25);
}

// A line feed on the window's last row (row 5 here) scrolls window rows 6 to 10 only, and the new
// bottom line is blank in the current TextAttribute.
TEST_F(Output, LineFeedScrollsOnlyTheWindow) {
  FillScreen();
  SetWindow(11, 6, 30, 10);
  TextAttribute = 0x2F;
  MoveCursor(7, 5);
  Write("\n");
  EXPECT_EQ(Row(5, 10, 20), std::string(20, 'G'));
  EXPECT_EQ(Row(8, 10, 20), std::string(20, 'J'));
  EXPECT_EQ(Row(9, 10, 20), std::string(20, ' '));
  EXPECT_EQ(Attr(10, 9), 0x2Fu);
  EXPECT_EQ(Row(9, 0, 10), std::string(10, 'J'));  // beside the window: unchanged
  EXPECT_EQ(Row(9, 30, 50), std::string(50, 'J'));
  EXPECT_EQ(Row(4), std::string(80, 'E'));
  EXPECT_EQ(Row(10), std::string(80, 'K'));
  EXPECT_EQ(CursorColumn(), 7);  // a line feed keeps the column
  EXPECT_EQ(CursorRow(), 5);
}

TEST_F(Output, ControlCharactersAndWrappingInsideTheWindow) {
  SetWindow(11, 6, 20, 8);  // 10 columns, 3 rows
  TextAttribute = 0x1E;
  // Trace: "abc", then a backspace onto 'c', 'X' overwrites it, CR goes back to column 1 and 'Y'
  // overwrites 'a'. The bell rings once. Ten digits fill row 2 from column 2, and "01" wraps onto
  // row 3.
  Write("abc\bX\rY\n\a12345678901");
  EXPECT_EQ(Row(5, 10, 10), "YbX       ");
  EXPECT_EQ(Row(6, 10, 10), " 123456789");  // the line feed kept column 2
  EXPECT_EQ(Row(7, 10, 10), "01        ");
  EXPECT_EQ(Attr(11, 6), 0x1Eu);
  EXPECT_EQ(Attr(9, 6), 0x07u);  // left of the window: untouched
  EXPECT_EQ(screen.Bells(), 1u);
  EXPECT_EQ(CursorColumn(), 3);
  EXPECT_EQ(CursorRow(), 3);
  Write("\b\b\b\b");  // backspace stops at the window's left edge
  EXPECT_EQ(CursorColumn(), 1);
  // Control bytes other than these four are characters like any other.
  Write(std::string("\x1b\x01", 2));
  EXPECT_EQ(P::CellChar(screen.At(10, 7)), 0x1B);
  EXPECT_EQ(P::CellChar(screen.At(11, 7)), 0x01);
}

TEST_F(Output, StandardOutputGoesThroughTheWindowAtOnce) {
  SetWindow(3, 3, 40, 10);
  // A return of 0 means success. The written text is at once in the window, and the buffer is
  // empty again.
  EXPECT_EQ(System::TextWriteChars(&System::StandardOutput, "Hello\r\n", 7), 0);
  EXPECT_EQ(System::StandardOutput.bufferPosition, 0u);  // written by the flush routine
  EXPECT_EQ(Row(2, 2, 5), "Hello");
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(CursorColumn(), 1);
  // More than a buffer's worth in one statement.
  std::string longText(300, 'z');
  // 300 characters are more than the buffer holds, yet they all arrive; the window's 38 columns
  // fill the next row.
  EXPECT_EQ(System::TextWriteChars(&System::StandardOutput, longText.data(), 300), 0);
  EXPECT_EQ(Row(3, 2, 38), std::string(38, 'z'));
  EXPECT_EQ(System::TextClose(&System::StandardOutput), 0);
}

TEST_F(Output, ConsoleAssignTouchesOnlyItsFields) {
  System::TextFileRecord f;
  std::memset(&f, 0x5A, sizeof f);
  ConsoleAssign(&f);
  // Apart from these fields the record keeps its 0x5A fill, as userData shows.
  EXPECT_EQ(f.handle, 0xFFFFFFFFu);
  EXPECT_EQ(f.mode, System::ModeClosed);
  EXPECT_EQ(f.bufferSize, 128u);
  EXPECT_EQ(f.buffer, f.defaultBuffer);
  EXPECT_EQ(f.name[0], '\0');
  EXPECT_EQ(f.userData[0], 0x5A);
  EXPECT_EQ(System::TextOpenRead(&f), 0);
  EXPECT_NE(f.transferFunc, nullptr);
  EXPECT_EQ(f.closeFunc(&f), 0);
}

class LineEditor : public ConsoleFixture {
 protected:
  // Reads one line through StandardInput's transfer routine.
  std::string ReadLine() {
    // transferFunc fills the whole line; the delivered bytes run from buffer to bufferEnd, and the
    // position is reset to 0.
    System::TextFileRecord& in = System::StandardInput;
    EXPECT_EQ(in.transferFunc(&in), 0);
    EXPECT_EQ(in.bufferPosition, 0u);
    return std::string(in.buffer, in.bufferEnd);
  }
};

TEST_F(LineEditor, Lines) {
  struct Case {
    const char* name;
    std::vector<P::KeyStroke> keys;
    int eofKey;
    std::string delivered, echo;
  } cases[] = {
      {"arrow keys add nothing", {{0, 0x4D}, {'a', 0x1E}, {0x0D, 0x1C}}, 0, "a\r\n", "a"},
      {"backspace", {{'a', 0x1E}, {'b', 0x30}, {8, 0x0E}, {'c', 0x2E}, {0x0D, 0x1C}}, 0, "ac\r\n", "ac"},
      {"backspace on an empty line", {{8, 0x0E}, {'q', 0x10}, {0x0D, 0x1C}}, 0, "q\r\n", "q"},
      {"escape empties the line", {{'a', 0x1E}, {'b', 0x30}, {0x1B, 0x01}, {'d', 0x20}, {0x0D, 0x1C}}, 0, "d\r\n", "d"},
      {"Ctrl-Z ends the line", {{'a', 0x1E}, {'b', 0x30}, {0x1A, 0x2C}}, 1, "ab\x1a", "ab"},
      {"Ctrl-Z ignored", {{'a', 0x1E}, {0x1A, 0x2C}, {'c', 0x2E}, {0x0D, 0x1C}}, 0, "ac\r\n", "ac"},
      {"other controls and grey keys ignored", {{0x01, 0x1E}, {0x09, 0x0F}, {0xE0, 0x48}, {0x0D, 0x1C}}, 0, "\r\n", ""},
      {"0xE0 outside the table is a character", {{0xE0, 0x1C}, {0x0D, 0x1C}}, 0, "\xe0\r\n", "\xe0"},
      {"characters above 0x7F", {{0x82, 0}, {0x0D, 0x1C}}, 0, "\x82\r\n", "\x82"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(screen.PendingKeys(), 0u);
    ClearWindow();
    // With EofKeyEnabled 1, Ctrl-Z ends the line and is delivered as \x1a. With 0, it is dropped.
    EofKeyEnabled = static_cast<std::uint8_t>(c.eofKey);
    for (const P::KeyStroke& k : c.keys) screen.PushKey(k);
    EXPECT_EQ(ReadLine(), c.delivered) << c.name;
    EXPECT_EQ(Row(0, 0, static_cast<int>(c.echo.size())), c.echo) << c.name;
    // The echo ends with CR LF after Enter, nothing after Ctrl-Z.
    const bool enter = c.delivered.back() == '\n';
    EXPECT_EQ(CursorRow(), enter ? 2 : 1) << c.name;
    EXPECT_EQ(CursorColumn(), enter ? 1 : static_cast<int>(c.echo.size()) + 1) << c.name;
  }
}

TEST_F(LineEditor, BackspaceEchoErasesOnScreen) {
  screen.PushText("ab");
  screen.PushKey(8, 0x0E);
  screen.PushKey(8, 0x0E);
  screen.PushKey(0x0D, 0x1C);
  MoveCursor(1, 3);
  Write("> ");
  ReadLine();
  // Each backspace erased its character on screen, so only the prompt remains.
  EXPECT_EQ(Row(2, 0, 5), ">    ");
}

TEST_F(LineEditor, TheLineKeepsRoomForItsEnding) {
  System::TextFileRecord& in = System::StandardInput;
  for (int i = 0; i < 200; ++i) screen.PushKey('k', 0x25);
  screen.PushKey(0x0D, 0x1C);
  const std::string line = ReadLine();
  // Keys beyond the room left for CR LF are dropped.
  ASSERT_EQ(line.size(), in.bufferSize);
  EXPECT_EQ(line, std::string(in.bufferSize - 2, 'k') + "\r\n");
  EXPECT_EQ(CursorRow(), 3);  // 126 echoed characters wrapped once, then CR LF
}

TEST_F(LineEditor, EndedInputEndsTheLine) {
  screen.PushText("ab");
  // When the key queue runs out, the line ends as if Ctrl-Z had been pressed.
  EXPECT_EQ(ReadLine(), "ab\x1a");
}

class Keys : public ConsoleFixture {};

// A key with character 0, or 0xE0 with a scan code from the table, reads as 0 followed by the scan
// code. 0xE0 with any other scan code is an ordinary character.
TEST_F(Keys, ExtendedKeysReadAsZeroThenTheScanCode) {
  struct Case {
    P::KeyStroke key;
    std::vector<int> chars;
  } cases[] = {
      {{0, 0x3B}, {0, 0x3B}},       // F1
      {{0xE0, 0x48}, {0, 0x48}},    // grey Up
      {{0xE0, 0x91}, {0, 0x91}},    // grey Ctrl-Down
      {{0xE0, 0x1C}, {0xE0}},       // keypad Enter: not in the table
      {{'a', 0x1E}, {'a'}},
      {{0x1B, 0x01}, {0x1B}},
  };
  for (const Case& c : cases) {
    screen.PushKey(c.key);
    EXPECT_TRUE(KeyAvailable());
    for (int expected : c.chars) EXPECT_EQ(ReadKeyChar(), expected) << std::hex << int(c.key.scanCode);
    EXPECT_FALSE(KeyAvailable());
  }
}

TEST_F(Keys, PendingScanCodeNeedsNoKeyboard) {
  screen.PushKey(0, 0x44);  // F10
  EXPECT_EQ(ReadKeyChar(), 0);
  EXPECT_EQ(screen.PendingKeys(), 0u);
  // The held scan code counts as available although the keyboard queue is already empty.
  EXPECT_TRUE(KeyAvailable());
  EXPECT_EQ(ReadKeyChar(), 0x44);
}

// For a signal, the filter answers XCPT_CONTINUE_EXECUTION while BreakEnabled is 0 and 0
// otherwise. It answers 0 for every other exception.
TEST_F(Keys, BreakFilter) {
  P::ExceptionReportRecord signal{};
  signal.exceptionNum = P::XCPT_SIGNAL;
  P::ExceptionReportRecord fault{};
  fault.exceptionNum = P::XCPT_ACCESS_VIOLATION;
  P::ExceptionHandlerFunc filter = System::SystemExceptionHook;
  ASSERT_NE(filter, nullptr);
  struct Case {
    int breakEnabled;
    P::ExceptionReportRecord* report;
    std::uint32_t answer;
  } cases[] = {
      {0, &signal, P::XCPT_CONTINUE_EXECUTION},
      {1, &signal, 0},
      {0, &fault, 0},
  };
  for (const Case& c : cases) {
    BreakEnabled = static_cast<std::uint8_t>(c.breakEnabled);
    System::SystemExceptionHook = nullptr;  // as the caller of a hook leaves it
    EXPECT_EQ(filter(c.report, nullptr, nullptr, nullptr), c.answer);
    // The filter put back the hook it displaced (here: none, then the chain ends).
    EXPECT_EQ(System::SystemExceptionHook, nullptr);
    System::SystemExceptionHook = filter;
  }
  ConsoleInit();  // a second initialisation does not chain the filter to itself
  System::SystemExceptionHook = nullptr;
  filter(&signal, nullptr, nullptr, nullptr);
  // After a second ConsoleInit, the hook the filter puts back must not be the filter itself.
  EXPECT_NE(System::SystemExceptionHook, filter);
  System::SystemExceptionHook = filter;
}

class Delays : public ConsoleFixture {};

// On the fixture's clock, waits of 31 ms or more sleep the whole time. A 30 ms wait spins without
// moving the clock. Tone waits its duration and records the frequency and length.
TEST_F(Delays, LongWaitsSleepShortOnesSpin) {
  const std::uint32_t t0 = P::QueryMsCount();
  WaitMilliseconds(100);
  EXPECT_EQ(P::QueryMsCount() - t0, 100u);
  WaitMilliseconds(31);
  EXPECT_EQ(P::QueryMsCount() - t0, 131u);
  WaitMilliseconds(30);  // spins: a clock that does not move ends it after bounded steps
  EXPECT_EQ(P::QueryMsCount() - t0, 131u);
  Tone(440, 100);
  EXPECT_EQ(P::QueryMsCount() - t0, 231u);
  ASSERT_EQ(screen.Tones().size(), 1u);
  EXPECT_EQ(screen.Tones()[0].first, 440u);
  EXPECT_EQ(screen.Tones()[0].second, 100u);
}

// Uses the real clock with its own screen and no fixture, and clears the active console at the
// end.
TEST(DelaysOnTheSystemClock, ShortWaitsLastAboutAsLong) {
  P::MemoryConsole screen;
  P::SetActiveConsole(&screen);
  ConsoleInit();
  for (std::uint32_t ms : {1u, 5u, 20u}) {
    const std::uint32_t t0 = P::QueryMsCount();
    WaitMilliseconds(ms);
    const std::uint32_t took = P::QueryMsCount() - t0;
    EXPECT_GE(took, ms - 1) << ms;
    EXPECT_LE(took, ms + 200) << ms;  // generous: a loaded machine may not run the spin at once
  }
  P::SetActiveConsole(nullptr);
}

}  // namespace
}  // namespace ConsoleTest
