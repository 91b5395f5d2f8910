// Switching the text mode.
#include "console/console.h"
#include "console/console_state.h"
#include "runtime/exports.h"

namespace Console {

void SetTextMode(std::uint16_t mode) {
  namespace P = System::Platform;
  ScreenModeCode = ReadScreenModeCode();
  TextAttribute = 7;
  const std::uint8_t adapter = Screen().DisplayAdapter();
  P::VideoModeInfo m;
  m.type = P::VGMT_OTHER;
  m.colorBits = 4;
  m.rows = 25;
  m.columns = 80;
  m.horizontalResolution = 720;
  m.verticalResolution = 400;
  const unsigned low = mode & 0xFF;
  if (low == 0 || low == 1) {
    m.columns = 40;
    m.horizontalResolution = 360;
  }
  if (mode & ModeFont8x8) {
    if (adapter == P::DISPLAY_EGA) {
      m.rows = 43;
      m.horizontalResolution = 640;
      m.verticalResolution = 350;
    } else if (adapter > P::DISPLAY_EGA) {
      m.rows = 50;
      m.horizontalResolution = 720;
      m.verticalResolution = 400;
    }
  }
  if (low == 0 || low == 2) m.type = P::VGMT_OTHER | P::VGMT_DISABLEBURST;
  if (low == 7) {
    m.horizontalResolution = 720;
    m.verticalResolution = 350;
    m.colorBits = 0;
    m.type = 0;
  }
  Screen().SetMode(m);  // a screen that cannot switch keeps its mode
  // The mode actually in effect is the current one from now on.
  ScreenModeCode = ReadScreenModeCode();
  NormalText();
  SetWholeScreenWindow();
  ClearWindow();
}

TAVRIL_EXPORT(2036, "SetTextMode", Routine, &SetTextMode);

}  // namespace Console
