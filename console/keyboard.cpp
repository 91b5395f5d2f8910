// Immediate key reading with two-byte codes for extended keys.
#include "console/console.h"
#include "console/console_state.h"
#include "runtime/exports.h"

namespace Console {

namespace {
bool InExtendedScanTable(std::uint8_t scan) { return (ExtendedScanTable[scan >> 3] >> (scan & 7)) & 1; }
}  // namespace

bool KeyAvailable() {
  if (PendingScanCode != 0) return true;
  System::Platform::KeyStroke key;
  return Screen().PeekKey(&key) && (key.status & 0x40);
}

std::uint8_t ReadKeyChar() {
  if (PendingScanCode != 0) {
    const std::uint8_t scan = PendingScanCode;
    PendingScanCode = 0;
    return scan;
  }
  System::Platform::KeyStroke key;
  // Input that has ended for good (a hang-up, the end of a key script)
  // reads as Ctrl-Z, the end-of-input character, instead of waiting forever.
  if (!Screen().ReadKey(&key, true)) return 0x1A;
  if (key.character == 0 || (key.character == 0xE0 && InExtendedScanTable(key.scanCode))) {
    PendingScanCode = key.scanCode;
    return 0;
  }
  return key.character;
}

TAVRIL_EXPORT(2043, "KeyAvailable", Routine, &KeyAvailable);
TAVRIL_EXPORT(2050, "ReadKeyChar", Routine, &ReadKeyChar);
TAVRIL_EXPORT(2051, "KeyAvailable", Routine, &KeyAvailable);

}  // namespace Console
