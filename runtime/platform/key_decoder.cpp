// Decoding of terminal input (xterm, VT, Linux console, tmux dialects) into
// the key strokes an enhanced PC keyboard reports, plus SGR and legacy
// mouse reports.
#include "runtime/platform/key_decoder.h"

#include <cstring>

#include "runtime/platform/codepage.h"

namespace System::Platform {

// Looks c up first in the unshifted string and then in the shifted one; the position in either
// string indexes kScan, so '1' and '!' share a scan code and '!' sets *shifted. Characters in
// neither string, such as control bytes, give 0.
std::uint8_t ScanCodeOfChar(unsigned char c, bool* shifted) {
  // Scan codes of the US layout; a shifted symbol has the scan code of its
  // key.
  static constexpr char kPlain[] = "1234567890-=qwertyuiop[]asdfghjkl;'`\\zxcvbnm,./";
  static constexpr char kShift[] = "!@#$%^&*()_+QWERTYUIOP{}ASDFGHJKL:\"~|ZXCVBNM<>?";
  static constexpr std::uint8_t kScan[] = {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
                                           0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B,
                                           0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29,
                                           0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35};
  // Each character's index in either string is its index in kScan, so the three tables must grow
  // together.
  static_assert(sizeof kPlain - 1 == sizeof kScan && sizeof kShift - 1 == sizeof kScan);
  *shifted = false;
  if (c == ' ') return 0x39;
  // NUL must be rejected here, because strchr would otherwise match it against the string's
  // terminator.
  if (c == 0 || c >= 0x80) return 0;
  if (const char* p = std::strchr(kPlain, c)) return kScan[p - kPlain];
  if (const char* p = std::strchr(kShift, c)) {
    *shifted = true;
    return kScan[p - kShift];
  }
  return 0;
}

namespace {

enum CursorKey { kUp, kDown, kRight, kLeft, kHome, kEnd, kPgUp, kPgDn, kIns, kDel };

// One scan-code array per modifier, indexed by CursorKey; the enum's order is the index, so a new
// enum entry needs an entry in each array.
constexpr std::uint8_t kCursorPlain[] = {0x48, 0x50, 0x4D, 0x4B, 0x47, 0x4F, 0x49, 0x51, 0x52, 0x53};
constexpr std::uint8_t kCursorCtrl[] = {0x8D, 0x91, 0x74, 0x73, 0x77, 0x75, 0x84, 0x76, 0x92, 0x93};
constexpr std::uint8_t kCursorAlt[] = {0x98, 0xA0, 0x9D, 0x9B, 0x97, 0x9F, 0x99, 0xA1, 0xA2, 0xA3};

// Shift bits of an xterm modifier parameter (1 + shift + 2 alt + 4 ctrl).
std::uint8_t ShiftOfModifier(std::uint32_t m) {
  // A missing or zero parameter counts as 1 (no modifiers); 6 gives 5, which is shift and ctrl,
  // and 3 gives alt.
  if (m < 1) m = 1;
  --m;
  std::uint8_t s = 0;
  if (m & 1) s |= KBD_LEFT_SHIFT;
  if (m & 2) s |= KBD_ALT;
  if (m & 4) s |= KBD_CTRL;
  return s;
}

std::uint8_t CursorScan(CursorKey k, std::uint8_t shift) {
  // Ctrl takes precedence over Alt; Shift alone keeps the plain code and shows up only in the
  // shift state.
  if (shift & KBD_CTRL) return kCursorCtrl[k];
  if (shift & KBD_ALT) return kCursorAlt[k];
  return kCursorPlain[k];
}

// Function key n (1..12) with modifiers.
std::uint8_t FunctionScan(unsigned n, std::uint8_t shift) {
  // F1-F10 take runs of ten from four bases and F11-F12 runs of two; Shift+F3 gives 0x54 + 2 =
  // 0x56, and Ctrl+F12 gives 0x89 + 1 = 0x8A. Ctrl takes precedence over Alt, and Alt over Shift.
  if (n <= 10) {
    const auto i = static_cast<std::uint8_t>(n - 1);
    if (shift & KBD_CTRL) return static_cast<std::uint8_t>(0x5E + i);
    if (shift & KBD_ALT) return static_cast<std::uint8_t>(0x68 + i);
    if (shift & KBD_LEFT_SHIFT) return static_cast<std::uint8_t>(0x54 + i);
    return static_cast<std::uint8_t>(0x3B + i);
  }
  const auto i = static_cast<std::uint8_t>(n - 11);
  if (shift & KBD_CTRL) return static_cast<std::uint8_t>(0x89 + i);
  if (shift & KBD_ALT) return static_cast<std::uint8_t>(0x8B + i);
  if (shift & KBD_LEFT_SHIFT) return static_cast<std::uint8_t>(0x87 + i);
  return static_cast<std::uint8_t>(0x85 + i);
}

// Alt + a printable character: letters and most symbols give character 0
// with the key's scan code; the digit row has its own Alt codes.
KeyStroke AltOfChar(unsigned char c) {
  KeyStroke k;
  k.shiftState = KBD_ALT;
  if (c == ' ') {
    k.character = ' ';
    k.scanCode = 0x39;
    return k;
  }
  bool shifted = false;
  std::uint8_t scan = ScanCodeOfChar(c, &shifted);
  // Keys of the digit row (scan 0x02-0x0D) move to their own range, so '1' or '!' becomes 0x78. A
  // character without a scan code leaves 0, which callers treat as no key.
  if (scan >= 0x02 && scan <= 0x0D) scan = static_cast<std::uint8_t>(scan - 0x02 + 0x78);
  k.scanCode = scan;
  return k;
}

// Holds at most four numeric parameters; later ones are ignored.
struct Params {
  unsigned char prefix = 0;  // '<', '=', '>' or '?' right after the introducer
  std::uint32_t value[4] = {};
  std::size_t count = 0;
  bool intermediate = false;
};

// Parses the parameter and intermediate bytes in [begin, end).
Params ParseParams(const unsigned char* begin, const unsigned char* end) {
  Params p;
  // A private marker (0x3C-0x3F) is recognised only as the very first byte.
  if (begin < end && *begin >= 0x3C && *begin <= 0x3F) p.prefix = *begin++;
  bool inValue = false, inSub = false;
  for (; begin < end; ++begin) {
    const unsigned char b = *begin;
    if (b >= '0' && b <= '9') {
      if (inSub) continue;
      if (!inValue) {
        if (p.count == 4) continue;
        inValue = true;
        p.value[p.count++] = 0;
      }
      std::uint32_t& v = p.value[p.count - 1];
      // A value stops growing once it exceeds 0xFFFF, so long digit runs cannot overflow: the
      // digits 1234567 give 123456.
      v = v > 0xFFFF ? v : v * 10 + (b - '0');
    } else if (b == ';') {
      // An empty field still takes a slot, so "1;;5" gives 1, 0, 5 and ";5" gives 0, 5.
      if (!inValue && p.count < 4) p.value[p.count++] = 0;  // an empty parameter
      inValue = false;
      inSub = false;
    } else if (b == ':') {
      // Digits after a colon are skipped until the next semicolon.
      inSub = true;  // sub-parameters are not used
    } else if (b >= 0x20 && b <= 0x2F) {
      p.intermediate = true;
    }
  }
  return p;
}

}  // namespace

void KeyDecoder::PushKey(std::uint8_t character, std::uint8_t scan, std::uint8_t shift) {
  // The queue is a ring of kQueueSize events; when it is full, new events are dropped instead of
  // overwriting unread ones.
  if (count_ == kQueueSize) return;
  InputEvent& e = queue_[(head_ + count_++) % kQueueSize];
  e = InputEvent{};
  e.kind = InputEvent::Kind::Key;
  e.key.character = character;
  e.key.scanCode = scan;
  e.key.shiftState = shift;
}

void KeyDecoder::PushMouse(std::uint16_t buttons, std::uint32_t x, std::uint32_t y) {
  // Terminal coordinates start at 1: a 0 is dropped, and the stored column and row are 0-based and
  // capped at 0xFFFF.
  if (x == 0 || y == 0 || count_ == kQueueSize) return;
  InputEvent& e = queue_[(head_ + count_++) % kQueueSize];
  e = InputEvent{};
  e.kind = InputEvent::Kind::Mouse;
  e.mouse.buttons = buttons;
  e.mouse.column = static_cast<std::uint16_t>(x - 1 > 0xFFFF ? 0xFFFF : x - 1);
  e.mouse.row = static_cast<std::uint16_t>(y - 1 > 0xFFFF ? 0xFFFF : y - 1);
  e.mouse.time = now_;
}

bool KeyDecoder::Next(InputEvent* event) {
  if (!count_) return false;
  *event = queue_[head_];
  Pop();
  return true;
}

void KeyDecoder::Pop() {
  if (!count_) return;
  head_ = (head_ + 1) % kQueueSize;
  --count_;
}

void KeyDecoder::Feed(const unsigned char* bytes, std::size_t n, std::uint32_t nowMs) {
  now_ = nowMs;
  for (std::size_t i = 0; i < n; ++i) {
    // Decoding runs after every byte, so a key is queued as soon as its last byte arrives; a
    // buffer that fills without completing is reset, which keeps length_ below kMaxSequence
    // between bytes.
    bytes_[length_++] = bytes[i];
    lastByteTime_ = nowMs;
    Run(false);
    // Still no complete sequence in a full buffer: it is garbage.
    if (length_ == kMaxSequence) length_ = 0;
  }
}

void KeyDecoder::Expire(std::uint32_t nowMs) {
  now_ = nowMs;
  // Input that has waited kEscapeTimeoutMs is decoded as final, which turns a lone Esc into the
  // Esc key and drops incomplete sequences; the unsigned subtraction keeps the age right when the
  // millisecond counter wraps.
  if (length_ && nowMs - lastByteTime_ >= kEscapeTimeoutMs) Run(true);
}

// Returns -1 when nothing is pending, 0 when Expire is already due, and otherwise the milliseconds
// left until then.
int KeyDecoder::MsUntilExpiry(std::uint32_t nowMs) const {
  if (!length_) return -1;
  const std::uint32_t elapsed = nowMs - lastByteTime_;
  return elapsed >= kEscapeTimeoutMs ? 0 : static_cast<int>(kEscapeTimeoutMs - elapsed);
}

void KeyDecoder::Run(bool final) {
  while (length_) {
    // DecodeOne returns the number of bytes it consumed, or 0 when it needs more input; the
    // partial bytes then stay at the front of the buffer.
    std::size_t used = DecodeOne(final);
    if (used == 0) return;
    if (used > length_) used = length_;
    std::memmove(bytes_, bytes_ + used, length_ - used);
    length_ -= used;
  }
}

std::size_t KeyDecoder::DecodeOne(bool final) {
  const unsigned char b = bytes_[0];
  if (b == 0x1B) return DecodeEscape(final);
  // A decoded character becomes a key, with scan code 0, only when the code page has it at 0x80 or
  // above; 0xFFFD still consumes its bytes.
  if (b >= 0x80) {
    std::uint32_t cp = 0;
    const std::size_t n = DecodeUtf8(bytes_, length_, &cp);
    if (n == 0) return final ? length_ : 0;  // an incomplete character is dropped when its time is up
    if (cp != 0xFFFD) {
      // Only characters the code page has above ASCII; the glyphs it shows
      // for control bytes are not typed characters.
      const unsigned char c = UnicodeToCp437(cp, 0);
      if (c >= 0x80) PushKey(c, 0, 0);
    }
    return n;
  }
  switch (b) {
    case 0x0D: PushKey(0x0D, 0x1C, 0); return 1;
    // Line feed is reported as Ctrl+Enter, and both 0x08 and 0x7F are Backspace.
    case 0x0A: PushKey(0x0A, 0x1C, KBD_CTRL); return 1;
    case 0x09: PushKey(0x09, 0x0F, 0); return 1;
    case 0x08:
    case 0x7F: PushKey(0x08, 0x0E, 0); return 1;
    case 0x00: PushKey(0x00, 0x03, KBD_CTRL); return 1;
    case 0x1C: PushKey(0x1C, 0x2B, KBD_CTRL); return 1;
    case 0x1D: PushKey(0x1D, 0x1B, KBD_CTRL); return 1;
    case 0x1E: PushKey(0x1E, 0x07, KBD_CTRL); return 1;
    case 0x1F: PushKey(0x1F, 0x0C, KBD_CTRL); return 1;
    default: break;
  }
  bool shifted = false;
  if (b < 0x20) {
    // The remaining control bytes are Ctrl+letter: 0x03 keeps character 0x03 and gets the scan
    // code of 'c'.
    PushKey(b, ScanCodeOfChar(static_cast<unsigned char>('a' + b - 1), &shifted), KBD_CTRL);
    return 1;
  }
  const std::uint8_t scan = ScanCodeOfChar(b, &shifted);
  PushKey(b, scan, shifted ? KBD_LEFT_SHIFT : 0);
  return 1;
}

std::size_t KeyDecoder::DecodeEscape(bool final) {
  if (length_ == 1) {
    // A lone Esc may begin a sequence, so it waits until Expire runs with final set.
    if (!final) return 0;
    PushKey(0x1B, 0x01, 0);
    return 1;
  }
  const unsigned char b = bytes_[1];
  if (b == '[') return DecodeCsi(final);
  if (b == 'O') return DecodeSs3(final);
  if (b == 0x7F || b == 0x08) {
    PushKey(0x08, 0x0E, KBD_ALT);
    return 2;
  }
  if (b == 0x0D) {
    PushKey(0x00, 0xA6, KBD_ALT);
    return 2;
  }
  // Esc followed by a printable character is Alt plus that character; a character without a scan
  // code is consumed without a key.
  if (b >= 0x20 && b < 0x7F) {
    KeyStroke k = AltOfChar(b);
    if (k.scanCode) PushKey(k.character, k.scanCode, k.shiftState);
    return 2;
  }
  // Esc followed by another Esc, a control byte or a non-ASCII byte: the
  // Esc key, and the next byte on its own.
  PushKey(0x1B, 0x01, 0);
  return 1;
}

std::size_t KeyDecoder::DecodeSs3(bool final) {
  if (length_ == 2) {
    // ESC O left alone until the timeout is taken as Alt+O.
    if (!final) return 0;
    PushKey(0x00, 0x18, KBD_ALT);  // Alt+O
    return 2;
  }
  // Skips parameter bytes to find the final byte; if input runs out, the decoder waits, or
  // discards everything buffered once the timeout has passed.
  std::size_t j = 2;
  while (j < length_ && bytes_[j] >= 0x30 && bytes_[j] <= 0x3F) ++j;
  if (j == length_) return final ? length_ : 0;
  const unsigned char f = bytes_[j];
  if (f < 0x40 || f > 0x7E) return j;  // malformed: drop what came before the odd byte
  Params p = ParseParams(bytes_ + 2, bytes_ + j);
  // "ESC O 5 P" and "ESC O 1;5P" both carry the modifier.
  const std::uint32_t mod = p.count >= 2 ? p.value[1] : p.count == 1 ? p.value[0] : 1;
  const std::uint8_t shift = ShiftOfModifier(mod);
  switch (f) {
    case 'A': PushKey(0, CursorScan(kUp, shift), shift); break;
    case 'B': PushKey(0, CursorScan(kDown, shift), shift); break;
    case 'C': PushKey(0, CursorScan(kRight, shift), shift); break;
    case 'D': PushKey(0, CursorScan(kLeft, shift), shift); break;
    case 'H': PushKey(0, CursorScan(kHome, shift), shift); break;
    case 'F': PushKey(0, CursorScan(kEnd, shift), shift); break;
    case 'P':
    case 'Q':
    case 'R':
    // P to S are F1 to F4.
    case 'S': PushKey(0, FunctionScan(static_cast<unsigned>(f - 'P' + 1), shift), shift); break;
    case 'M': PushKey(0x0D, 0xE0, 0); break;  // keypad Enter
    default: break;
  }
  return j + 1;
}

std::size_t KeyDecoder::DecodeCsi(bool final) {
  if (length_ == 2) {
    if (!final) return 0;
    PushKey(0x00, 0x1A, KBD_ALT);  // Alt+[
    return 2;
  }
  if (bytes_[2] == '[') {  // Linux console F1-F5: ESC [ [ A..E
    // A final byte outside A to E still consumes all four bytes, without a key.
    if (length_ < 4) return final ? length_ : 0;
    const unsigned char f = bytes_[3];
    if (f >= 'A' && f <= 'E') PushKey(0, FunctionScan(static_cast<unsigned>(f - 'A' + 1), 0), 0);
    return 4;
  }
  if (bytes_[2] == 'M') {  // legacy mouse: ESC [ M b x y, each + 32
    if (length_ < 6) return final ? length_ : 0;
    // Each of the three bytes after M carries its value plus 32.
    const int cb = bytes_[3] - 32, cx = bytes_[4] - 32, cy = bytes_[5] - 32;
    // Bit 64 marks the wheel, which is ignored. Button code 3 releases every button, and a motion
    // report (bit 32) keeps the held buttons without adding one.
    if (cb >= 0 && cx > 0 && cy > 0 && !(cb & 64)) {
      const int button = cb & 3;
      if (button == 3) {
        mouseButtons_ = 0;
      } else if (!(cb & 32)) {
        mouseButtons_ |= button == 0 ? MOUSE_LEFT : button == 1 ? MOUSE_MIDDLE : MOUSE_RIGHT;
      }
      PushMouse(mouseButtons_, static_cast<std::uint32_t>(cx), static_cast<std::uint32_t>(cy));
    }
    return 6;
  }
  // Generic CSI: parameter bytes 0x30-0x3F, then intermediates 0x20-0x2F, then a final byte
  // 0x40-0x7E.
  std::size_t j = 2;
  while (j < length_ && bytes_[j] >= 0x30 && bytes_[j] <= 0x3F) ++j;
  while (j < length_ && bytes_[j] >= 0x20 && bytes_[j] <= 0x2F) ++j;
  if (j == length_) return final ? length_ : 0;
  const unsigned char f = bytes_[j];
  // Consuming only the bytes before the odd byte lets the next loop decode that byte on its own.
  if (f < 0x40 || f > 0x7E) return j;  // malformed: drop what came before the odd byte
  const Params p = ParseParams(bytes_ + 2, bytes_ + j);
  const std::size_t used = j + 1;

  // SGR mouse: 'M' is a press or motion and 'm' a release, which clears only its own button.
  // "<0;10;5M" sets MOUSE_LEFT at column 9, row 4.
  if (p.prefix == '<' && (f == 'M' || f == 'm') && p.count >= 3 && !p.intermediate) {
    const std::uint32_t b = p.value[0];
    if (b & 64) return used;  // wheel
    const std::uint16_t bit = (b & 3) == 0 ? MOUSE_LEFT : (b & 3) == 1 ? MOUSE_MIDDLE : (b & 3) == 2 ? MOUSE_RIGHT : 0;
    if (f == 'm') {
      mouseButtons_ = static_cast<std::uint16_t>(mouseButtons_ & ~bit);
    } else if (!(b & 32)) {
      mouseButtons_ |= bit;
    }
    PushMouse(mouseButtons_, p.value[1], p.value[2]);
    return used;
  }
  if (p.prefix || p.intermediate) return used;  // replies and private sequences are not keys

  // The modifier is the second parameter: ESC [1;5A is Ctrl+Up, and ESC [A has no modifiers.
  const std::uint32_t mod = p.count >= 2 ? p.value[1] : 1;
  const std::uint8_t shift = ShiftOfModifier(mod);
  switch (f) {
    case 'A': PushKey(0, CursorScan(kUp, shift), shift); return used;
    case 'B': PushKey(0, CursorScan(kDown, shift), shift); return used;
    case 'C': PushKey(0, CursorScan(kRight, shift), shift); return used;
    case 'D': PushKey(0, CursorScan(kLeft, shift), shift); return used;
    case 'H': PushKey(0, CursorScan(kHome, shift), shift); return used;
    case 'F': PushKey(0, CursorScan(kEnd, shift), shift); return used;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': PushKey(0, FunctionScan(static_cast<unsigned>(f - 'P' + 1), shift), shift); return used;
    // Back-tab becomes Tab's scan code with the shift bit set.
    case 'Z': PushKey(0, 0x0F, KBD_LEFT_SHIFT); return used;
    case 'u': {  // CSI code ; modifier u
      const std::uint32_t code = p.count ? p.value[0] : 0;
      // Only Esc, Enter, Tab, Backspace and Alt- or Ctrl-letters give keys; any other code is
      // consumed silently. Alt is tested before Ctrl, so Ctrl+Alt+a takes the Alt form with
      // character 0.
      if (code == 27) PushKey(0x1B, 0x01, shift);
      else if (code == 13) PushKey(0x0D, 0x1C, shift);
      else if (code == 9) PushKey(0x09, 0x0F, shift);
      else if (code == 127) PushKey(0x08, 0x0E, shift);
      else if (code >= 'a' && code <= 'z' && (shift & KBD_ALT)) PushKey(0, AltOfChar(static_cast<unsigned char>(code)).scanCode, shift);
      else if (code >= 'a' && code <= 'z' && (shift & KBD_CTRL)) {
        bool s = false;
        PushKey(static_cast<std::uint8_t>(code & 0x1F), ScanCodeOfChar(static_cast<unsigned char>(code), &s), shift);
      }
      return used;
    }
    case '~': break;
    default: return used;
  }
  // For '~' the first parameter numbers the key, and gaps in the numbering shift the offsets: 15
  // is F5, 17 is F6 (17 - 11), and 23 is F11 (23 - 12).
  const std::uint32_t n = p.count ? p.value[0] : 0;
  switch (n) {
    case 1:
    case 7: PushKey(0, CursorScan(kHome, shift), shift); break;
    case 4:
    case 8: PushKey(0, CursorScan(kEnd, shift), shift); break;
    case 2: PushKey(0, CursorScan(kIns, shift), shift); break;
    case 3: PushKey(0, CursorScan(kDel, shift), shift); break;
    case 5: PushKey(0, CursorScan(kPgUp, shift), shift); break;
    case 6: PushKey(0, CursorScan(kPgDn, shift), shift); break;
    case 11: case 12: case 13: case 14: case 15:
      PushKey(0, FunctionScan(n - 10, shift), shift);
      break;
    case 17: case 18: case 19: case 20: case 21:
      PushKey(0, FunctionScan(n - 11, shift), shift);
      break;
    case 23:
    case 24: PushKey(0, FunctionScan(n - 12, shift), shift); break;
    default: break;  // bracketed paste marks and unknown keys
  }
  return used;
}

}  // namespace System::Platform
