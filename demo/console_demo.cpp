// A console program: coloured windows, an echo of every key with its name,
// and the line editor behind StandardInput.
//
//   console-demo             runs in the terminal; Enter leaves the key echo
//                            for the name prompt, a further key ends it
//   console-demo --error N   draws the screen, then ends with runtime error N
//                            (the report shows on the restored terminal)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "runtime/program.h"
#include "runtime/termination.h"
#include "runtime/text_file.h"

using namespace Console;

namespace {

// Draws a text-mode screen with a title bar and two framed windows, echoes every key with its name
// and code in the "Keys" window until Enter, then reads a name through the line editor in a third
// window. Frame fixes the active window for the output that follows, so the drawing order in
// DrawScreen and main decides where each Put lands. The screen size is read once in main after
// ConsoleInit and kept in screenColumns and screenRows for Frame and DrawScreen. With "--error N"
// the program stops after drawing, so the report appears on the restored terminal.
int screenColumns = 80, screenRows = 25;

void Put(const std::string& text) {
  System::TextWriteChars(&System::StandardOutput, text.data(), static_cast<std::uint32_t>(text.size()));
}

// A frame of double lines around the window (x1, y1)-(x2, y2) with a title.
void Frame(int x1, int y1, int x2, int y2, const char* title, std::uint8_t fg, std::uint8_t bg) {
  // The frame cells lie one column and one row outside the target window, so they are drawn while
  // the whole screen is the window.
  SetWindow(1, 1, static_cast<std::uint8_t>(screenColumns), static_cast<std::uint8_t>(screenRows));
  SetForeground(fg);
  SetBackground(bg);
  // The fill is as wide as the window and a corner sits at each end. The title overwrites the fill
  // from index 2: "Keys" becomes " Keys " over indices 2 to 7.
  std::string top = "\xc9" + std::string(x2 - x1 + 1, '\xcd') + "\xbb";
  std::string label = std::string(" ") + title + " ";
  top.replace(2, label.size(), label);
  MoveCursor(static_cast<std::uint8_t>(x1 - 1), static_cast<std::uint8_t>(y1 - 1));
  Put(top);
  for (int y = y1; y <= y2; ++y) {
    MoveCursor(static_cast<std::uint8_t>(x1 - 1), static_cast<std::uint8_t>(y));
    Put("\xba");
    MoveCursor(static_cast<std::uint8_t>(x2 + 1), static_cast<std::uint8_t>(y));
    Put("\xba");
  }
  MoveCursor(static_cast<std::uint8_t>(x1 - 1), static_cast<std::uint8_t>(y2 + 1));
  Put("\xc8" + std::string(x2 - x1 + 1, '\xcd') + "\xbc");
  // The window shrinks to the inside of the frame and is cleared, so later output stays within the
  // frame.
  SetWindow(static_cast<std::uint8_t>(x1), static_cast<std::uint8_t>(y1), static_cast<std::uint8_t>(x2),
            static_cast<std::uint8_t>(y2));
  ClearWindow();
}

std::string Hex(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", v);
  return buf;
}

// The name of an extended key by its scan code.
std::string ExtendedKeyName(unsigned scan) {
  static const char* const kCursor[] = {"Home", "Up", "PgUp", "", "Left", "", "Right", "", "End", "Down", "PgDn", "Ins", "Del"};
  static const char kAltLetters[] = "QWERTYUIOP    ASDFGHJKL     ZXCVBNM";
  // For example, scan 0x3C gives "F2" and 0x85 gives "F11".
  if (scan >= 0x3B && scan <= 0x44) return "F" + std::to_string(scan - 0x3B + 1);
  if (scan == 0x85 || scan == 0x86) return "F" + std::to_string(scan - 0x85 + 11);
  if (scan >= 0x54 && scan <= 0x5D) return "Shift-F" + std::to_string(scan - 0x54 + 1);
  if (scan >= 0x5E && scan <= 0x67) return "Ctrl-F" + std::to_string(scan - 0x5E + 1);
  if (scan >= 0x68 && scan <= 0x71) return "Alt-F" + std::to_string(scan - 0x68 + 1);
  // Empty entries in kCursor and spaces in kAltLetters fall through to the later checks and end as
  // "extended".
  if (scan >= 0x47 && scan <= 0x53 && *kCursor[scan - 0x47]) return kCursor[scan - 0x47];
  if (scan >= 0x10 && scan <= 0x32 && kAltLetters[scan - 0x10] != ' ') return std::string("Alt-") + kAltLetters[scan - 0x10];
  // Scan 0x78 gives "Alt-1", and 0x81 gives (10 % 10), which is "Alt-0".
  if (scan >= 0x78 && scan <= 0x81) return "Alt-" + std::to_string((scan - 0x78 + 1) % 10);
  switch (scan) {
    case 0x73: return "Ctrl-Left";
    case 0x74: return "Ctrl-Right";
    case 0x75: return "Ctrl-End";
    case 0x76: return "Ctrl-PgDn";
    case 0x77: return "Ctrl-Home";
    case 0x84: return "Ctrl-PgUp";
    case 0x8D: return "Ctrl-Up";
    case 0x91: return "Ctrl-Down";
    case 0x0F: return "Shift-Tab";
    default: return "extended";
  }
}

std::string KeyName(unsigned c) {
  switch (c) {
    case 0x08: return "Backspace";
    case 0x09: return "Tab";
    case 0x0D: return "Enter";
    case 0x1B: return "Esc";
    case 0x20: return "Space";
    default: break;
  }
  // Control codes map to letters: 0x01 gives "Ctrl-A" and 0x1A gives "Ctrl-Z".
  if (c < 0x20) return std::string("Ctrl-") + static_cast<char>('A' + c - 1);
  return std::string("'") + static_cast<char>(c) + "'";
}

void DrawScreen() {
  const int columns = screenColumns;
  SetBackground(1);
  SetForeground(7);
  ClearWindow();
  SetWindow(1, 1, static_cast<std::uint8_t>(columns), 1);
  SetBackground(3);
  SetForeground(0);
  ClearWindow();
  Put(" TAVRIL32 console demo  -  keys are echoed below, Enter opens the prompt");
  SetWindow(1, 1, static_cast<std::uint8_t>(columns), static_cast<std::uint8_t>(screenRows));

  Frame(42, 4, 76, 13, "Colours", 15, 0);
  for (int c = 0; c < 16; ++c) {
    SetForeground(static_cast<std::uint8_t>(c));
    SetBackground(c == 0 ? 7 : 0);
    // Odd colours end the line, so the 16 entries fill 8 lines of two. Colour 0 gets background 7
    // so that it stays visible.
    Put(" colour " + std::to_string(c) + (c % 2 ? "\r\n" : "   "));
  }
  // This frame is drawn last, so its window stays active and the key echo in main writes into it.
  Frame(4, 4, 38, 13, "Keys", 14, 1);
}

}  // namespace

int main(int argc, char** argv) {
  System::StartProgram(argc, argv);
  ConsoleInit();
  // The low byte of WindowBottomRight holds the last column and the high byte the last row, both
  // zero-based. For example, 0x184F gives 80 columns and 25 rows.
  screenColumns = (WindowBottomRight & 0xFF) + 1;
  screenRows = ((WindowBottomRight >> 8) & 0xFF) + 1;
  DrawScreen();
  if (argc > 2 && std::strcmp(argv[1], "--error") == 0) System::RaiseRuntimeError(std::atoi(argv[2]));

  // Key echo in the "Keys" window until Enter.
  for (;;) {
    const unsigned c = ReadKeyChar();
    // A 0 marks an extended key, and the next read returns its scan code.
    if (c == 0) {
      const unsigned scan = ReadKeyChar();
      Put(ExtendedKeyName(scan) + "  (0, " + Hex(scan) + ")\r\n");
      continue;
    }
    Put(KeyName(c) + "  (" + Hex(c) + ")\r\n");
    // Enter is echoed before the loop ends, so it shows in the list.
    if (c == 0x0D) break;
  }

  // The line editor behind StandardInput.
  Frame(4, 17, 76, 20, "Line editor", 15, 4);
  Put("Your name: ");
  char name[81];
  // At most 80 characters are read, which leaves room for the terminator in name[81].
  // TextReadLineEnd then consumes the rest of the line.
  System::TextReadZ(&System::StandardInput, name, 80);
  System::TextReadLineEnd(&System::StandardInput);
  SetForeground(14);
  Put(std::string("Hello, ") + name + "! Press a key to end.");
  ReadKeyChar();
  System::HaltProgram(0);
}
