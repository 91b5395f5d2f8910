// The console unit's variables and their exports.
#include "console/console.h"
#include "console/console_state.h"
#include "runtime/exports.h"

namespace Console {

std::uint32_t WindowTopLeft = 0;
// By the corner layout, byte 1 is 0x18 (row 24) and byte 0 is 0x4F (column 79).
std::uint32_t WindowBottomRight = 0x184F;  // 80 x 25 until ConsoleInit reads the screen
std::uint8_t TextAttribute = 7;
std::uint32_t ScreenModeCode = ModeColor80;
std::uint8_t BreakEnabled = 1;
std::uint8_t EofKeyEnabled = 0;
std::uint8_t ConsoleReservedByte0 = 0;
std::uint8_t ConsoleReservedByte1 = 1;

// Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins, Del; Ctrl-Left,
// Ctrl-Right, Ctrl-End, Ctrl-PgDn, Ctrl-Home; Ctrl-PgUp, Ctrl-Up, Ctrl-Down.
const std::uint8_t ExtendedScanTable[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xAB, 0x0F, 0, 0, 0, 0xF8, 0,
                                            0x10, 0x20, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Set by ConsoleInit and by nothing in this unit afterwards; NormalText copies it into
// TextAttribute.
std::uint8_t NormalAttribute = 7;
// The scan code ReadKeyChar answers on the call after it answered 0 for an extended key.
std::uint8_t PendingScanCode = 0;
// CalibrateDelayLoop never leaves it below 1.
std::uint32_t DelayLoopCount = 1;
// Filled by ReadScreenModeCode; ConsoleInit tests its graphics bit to decide on a switch to text
// mode.
System::Platform::VideoModeInfo VideoMode;

void SetWholeScreenWindow() {
  // The screen's sizes are counts, so subtracting 1 gives the 0-based last column and row, e.g. 80
  // x 25 gives corners 79 and 24.
  SetWindowCorners(0, 0, Screen().Columns() - 1u, Screen().Rows() - 1u);
}

std::uint32_t ReadScreenModeCode() {
  namespace P = System::Platform;
  Screen().GetMode(&VideoMode);
  // Example: 80 columns with colour burst on gives 2 + 1 = 3, ModeColor80; with 50 rows the result
  // is 3 or 0x100.
  std::uint32_t code = VideoMode.columns == 40 ? ModeBw40 : ModeBw80;
  if (!(VideoMode.type & P::VGMT_DISABLEBURST)) code += 1;
  // No colour bits overrides the earlier choice, but the 8x8-font bit can still be added
  // afterwards, giving 7 or 0x100 for a 43-row monochrome screen.
  if (VideoMode.colorBits == 0) code = ModeMono;
  if (VideoMode.rows > 25) code |= ModeFont8x8;
  return code;
}

TAVRIL_EXPORT(2029, "WindowTopLeft", Variable, &WindowTopLeft);
TAVRIL_EXPORT(2030, "WindowBottomRight", Variable, &WindowBottomRight);
TAVRIL_EXPORT(2031, "ScreenModeCode", Variable, &ScreenModeCode);
TAVRIL_EXPORT(2034, "ConsoleReservedByte1", Variable, &ConsoleReservedByte1);
TAVRIL_EXPORT(2039, "ConsoleReservedByte0", Variable, &ConsoleReservedByte0);
TAVRIL_EXPORT(2042, "EofKeyEnabled", Variable, &EofKeyEnabled);
TAVRIL_EXPORT(2046, "TextAttribute", Variable, &TextAttribute);
TAVRIL_EXPORT(2047, "BreakEnabled", Variable, &BreakEnabled);
TAVRIL_EXPORT(2052, "ExtendedScanTable", Variable, &ExtendedScanTable);
TAVRIL_EXPORT(2053, "BreakEnabled", Variable, &BreakEnabled);

}  // namespace Console
