// The text attribute: foreground, background, intensity.
#include "console/console.h"
#include "console/console_state.h"
#include "runtime/exports.h"

namespace Console {

// Example: SetForeground(20) gives (20 and 15) or 0x80 = 0x84, blinking colour 4.
void SetForeground(std::uint8_t color) {
  // Colours above 15 select blinking text in colour (c and 15).
  if (color > 15) color = static_cast<std::uint8_t>((color & 15) | 0x80);
  // Only the background bits (0x70) survive, so blink comes from the new colour alone: attribute
  // 0x1F with colour 0x84 becomes 0x94.
  TextAttribute = static_cast<std::uint8_t>((TextAttribute & 0x70) | color);
}

void SetBackground(std::uint8_t color) {
  // Foreground and blink (0x8F) are kept and only three bits of the colour are used, so colour 9
  // sets background 1.
  TextAttribute = static_cast<std::uint8_t>((TextAttribute & 0x8F) | ((color & 7) << 4));
}

// Bit 3 is the intensity bit of the foreground.
void DimText() { TextAttribute = static_cast<std::uint8_t>(TextAttribute & ~0x08); }
void BrightText() { TextAttribute = static_cast<std::uint8_t>(TextAttribute | 0x08); }
// NormalAttribute is the cell attribute ConsoleInit read under the cursor, with blink cleared.
void NormalText() { TextAttribute = NormalAttribute; }

TAVRIL_EXPORT(2027, "BrightText", Routine, &BrightText);
TAVRIL_EXPORT(2033, "SetBackground", Routine, &SetBackground);
TAVRIL_EXPORT(2035, "DimText", Routine, &DimText);
TAVRIL_EXPORT(2041, "NormalText", Routine, &NormalText);
TAVRIL_EXPORT(2048, "SetForeground", Routine, &SetForeground);

}  // namespace Console
