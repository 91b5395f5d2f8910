// The console unit's internal state and the helpers its files share.
#pragma once
#include <cstdint>

#include "runtime/platform/cell_console.h"
#include "runtime/platform/exceptions.h"

namespace Console {

extern std::uint8_t NormalAttribute;
extern std::uint8_t PendingScanCode;  // 0 = none
extern std::uint32_t DelayLoopCount;
extern System::Platform::VideoModeInfo VideoMode;

inline System::Platform::CellConsole& Screen() { return System::Platform::ActiveConsole(); }

inline std::uint8_t WindowLeft() { return static_cast<std::uint8_t>(WindowTopLeft & 0xFF); }
inline std::uint8_t WindowTop() { return static_cast<std::uint8_t>((WindowTopLeft >> 8) & 0xFF); }
inline std::uint8_t WindowRight() { return static_cast<std::uint8_t>(WindowBottomRight & 0xFF); }
inline std::uint8_t WindowBottom() { return static_cast<std::uint8_t>((WindowBottomRight >> 8) & 0xFF); }
inline void SetWindowCorners(unsigned left, unsigned top, unsigned right, unsigned bottom) {
  WindowTopLeft = (left & 0xFF) | (top & 0xFF) << 8;
  WindowBottomRight = (right & 0xFF) | (bottom & 0xFF) << 8;
}
// The whole screen as the window.
void SetWholeScreenWindow();

inline System::Platform::Cell BlankCell() { return System::Platform::MakeCell(' ', TextAttribute); }

// Reads the video mode into VideoMode and answers its mode code.
std::uint32_t ReadScreenModeCode();

}  // namespace Console
