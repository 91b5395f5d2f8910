/*
 * Converts between CP437 bytes, Unicode code points and UTF-8. Bytes 0x80-0xFF are looked up in a
 * 128-entry table, and the display variant also uses a separate table for control bytes. The
 * reverse direction binary-searches one sorted table, built on first use from those same two
 * tables. Cp437ToUtf8 and Utf8ToCp437 use EncodeUtf8 and DecodeUtf8 one character at a time. Both
 * always return the full output length needed, even when cap is too small; they keep only whole
 * characters and leave room for the terminator.
 */
#include "runtime/platform/codepage.h"

#include <algorithm>
#include <array>

namespace System::Platform {
namespace {

// The code point for byte 0x80 + i is at index i.
constexpr std::uint16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Indexed by the control byte 0x00-0x1F; used only by the display conversion.
constexpr std::uint16_t kControlGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

struct ReverseEntry {
  std::uint32_t cp;
  unsigned char byte;
};

// Code points above 0x7F and the control glyphs, sorted, for the way back.
struct ReverseTable {
  // 128 high bytes plus 31 control glyphs (indices 1..31), the glyph for 0x7F and the filler make
  // exactly 161 entries.
  std::array<ReverseEntry, 128 + 32 + 1> entries{};
  ReverseTable() {
    std::size_t n = 0;
    for (int i = 0; i < 128; ++i) entries[n++] = {kHigh[i], static_cast<unsigned char>(0x80 + i)};
    for (int i = 1; i < 32; ++i) entries[n++] = {kControlGlyphs[i], static_cast<unsigned char>(i)};
    entries[n++] = {0x2302, 0x7F};
    entries[n++] = {0xFFFFFFFF, '?'};  // filler keeps the array full
    // lower_bound in UnicodeToCp437 depends on this order by code point.
    std::sort(entries.begin(), entries.end(),
              [](const ReverseEntry& a, const ReverseEntry& b) { return a.cp < b.cp; });
  }
};

// The table is a function-local static, so it is built once, on the first reverse lookup, and C++
// makes that initialization thread-safe.
const ReverseTable& Reverse() {
  static const ReverseTable table;
  return table;
}

}  // namespace

std::uint32_t Cp437ToUnicode(unsigned char c) { return c < 0x80 ? c : kHigh[c - 0x80]; }

std::uint32_t Cp437GlyphToUnicode(unsigned char c) {
  if (c < 0x20) return kControlGlyphs[c];
  if (c == 0x7F) return 0x2302;
  return Cp437ToUnicode(c);
}

// Code points below 0x80 return directly, control characters included; only higher ones search the
// table.
unsigned char UnicodeToCp437(std::uint32_t cp, unsigned char fallback) {
  if (cp < 0x80) return static_cast<unsigned char>(cp);
  const auto& e = Reverse().entries;
  auto it = std::lower_bound(e.begin(), e.end(), cp,
                             [](const ReverseEntry& a, std::uint32_t v) { return a.cp < v; });
  return (it != e.end() && it->cp == cp) ? it->byte : fallback;
}

// The byte count follows from the code point's range; for example, 0xE9 encodes as two bytes, 0xC3
// 0xA9.
std::size_t EncodeUtf8(std::uint32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

// The lead byte sets the length, and the continuation bytes each add 6 bits. C3 A9 yields 0xE9 and
// returns 2. An overlong form such as C0 80 yields 0, which is below min, so it becomes U+FFFD
// with length 1, and the caller resumes at the next byte.
std::size_t DecodeUtf8(const unsigned char* in, std::size_t n, std::uint32_t* cp) {
  if (n == 0) return 0;
  unsigned char b = in[0];
  if (b < 0x80) {
    *cp = b;
    return 1;
  }
  std::size_t len;
  std::uint32_t value, min;
  if ((b & 0xE0) == 0xC0) {
    len = 2, value = b & 0x1F, min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    len = 3, value = b & 0x0F, min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    len = 4, value = b & 0x07, min = 0x10000;
  } else {
    *cp = 0xFFFD;
    return 1;
  }
  for (std::size_t i = 1; i < len; ++i) {
    if (i >= n) return 0;  // incomplete: caller needs more bytes
    if ((in[i] & 0xC0) != 0x80) {
      *cp = 0xFFFD;
      return 1;
    }
    value = (value << 6) | (in[i] & 0x3F);
  }
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    *cp = 0xFFFD;
    return 1;
  }
  *cp = value;
  return len;
}

// A character's bytes are copied only if they fit whole with room left for a terminator. Once one
// does not fit, need has grown past the space left, so no later character is copied either.
std::size_t Cp437ToUtf8(const char* in, std::size_t n, char* out, std::size_t cap) {
  std::size_t need = 0;
  char buf[4];
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t len = EncodeUtf8(Cp437ToUnicode(static_cast<unsigned char>(in[i])), buf);
    if (need + len < cap) {
      for (std::size_t k = 0; k < len; ++k) out[need + k] = buf[k];
    }
    need += len;
  }
  if (cap > 0) out[need < cap ? need : cap - 1] = '\0';
  // The first pass may have left a gap before cap - 1, so a second pass finds where the last whole
  // character ends. Example: cap 4 with two input bytes of 2 UTF-8 bytes each: only the first is
  // written, need is 4, and the terminator moves to index 2.
  if (cap > 0 && need >= cap) {
    // Never leave a partial sequence before the terminator.
    std::size_t end = 0, pos = 0;
    for (std::size_t i = 0; i < n; ++i) {
      std::size_t len = EncodeUtf8(Cp437ToUnicode(static_cast<unsigned char>(in[i])), buf);
      if (pos + len >= cap) break;
      pos += len;
      end = pos;
    }
    out[end] = '\0';
  }
  return need;
}

// Each decoded character becomes exactly one byte; a sequence cut off at the end of the input is
// consumed whole as a single '?'.
std::size_t Utf8ToCp437(const char* in, std::size_t n, char* out, std::size_t cap) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(in);
  std::size_t i = 0, count = 0;
  while (i < n) {
    std::uint32_t cp;
    std::size_t len = DecodeUtf8(p + i, n - i, &cp);
    if (len == 0) {  // truncated sequence at the end
      cp = 0xFFFD;
      len = n - i;
    }
    // An input that really encodes U+FFFD also becomes '?', because it cannot be told apart from a
    // malformed byte.
    unsigned char c = cp == 0xFFFD ? '?' : UnicodeToCp437(cp);
    if (count + 1 < cap) out[count] = static_cast<char>(c);
    ++count;
    i += len;
  }
  if (cap > 0) out[count < cap ? count : cap - 1] = '\0';
  return count;
}

}  // namespace System::Platform
