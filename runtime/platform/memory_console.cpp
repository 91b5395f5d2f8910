// The in-memory console's scripted input and logged sound.
#include "runtime/platform/memory_console.h"

#include "runtime/platform/key_decoder.h"
#include "runtime/platform/time.h"

namespace System::Platform {

void MemoryConsole::PushKey(std::uint8_t character, std::uint8_t scanCode, std::uint8_t shiftState) {
  KeyStroke k;
  k.character = character;
  k.scanCode = scanCode;
  k.shiftState = shiftState;
  keys_.push_back(k);
}

// Each byte becomes one key. Its scan code and shift come from ScanCodeOfChar, and the scan code
// is 0 for bytes it does not know.
void MemoryConsole::PushText(const char* text) {
  for (; *text; ++text) {
    const auto c = static_cast<unsigned char>(*text);
    bool shifted = false;
    std::uint8_t scan = ScanCodeOfChar(c, &shifted);
    // Carriage return gets the Enter scan code, which ScanCodeOfChar does not give for it.
    if (c == '\r') scan = 0x1C;
    PushKey(c, scan, shifted ? KBD_LEFT_SHIFT : 0);
  }
}

// Logs the tone and sleeps through the layer's clock, so a FakeClock advances by ms.
void MemoryConsole::Beep(std::uint32_t hertz, std::uint32_t ms) {
  tones_.emplace_back(hertz, ms);
  Clock().Sleep(ms);
}

// The wait flag is ignored: an empty script returns false at once.
bool MemoryConsole::ReadKey(KeyStroke* key, bool) {
  if (keys_.empty()) return false;
  *key = keys_.front();
  keys_.pop_front();
  return true;
}

bool MemoryConsole::PeekKey(KeyStroke* key) {
  if (keys_.empty()) return false;
  *key = keys_.front();
  return true;
}

// While the mouse is disabled, reports stay queued for later.
bool MemoryConsole::ReadMouse(MouseReport* report) {
  if (!MouseEnabled() || mouse_.empty()) return false;
  *report = mouse_.front();
  mouse_.pop_front();
  return true;
}

}  // namespace System::Platform
