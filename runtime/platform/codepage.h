// Code page 437 inside the library, UTF-8 at the host boundary.
#pragma once
#include <cstddef>
#include <cstdint>

namespace System::Platform {

// Unicode code point of a CP437 byte as text (0x00-0x7F map to themselves).
std::uint32_t Cp437ToUnicode(unsigned char c);

// Unicode code point of a CP437 byte as a screen glyph: the control bytes
// 0x00-0x1F and 0x7F show their PC graphics, so no control byte ever
// reaches a terminal.
std::uint32_t Cp437GlyphToUnicode(unsigned char c);

// CP437 byte for a code point; `fallback` if the code page has none.
unsigned char UnicodeToCp437(std::uint32_t cp, unsigned char fallback = '?');

// Converts n CP437 bytes to UTF-8 into out (capacity cap, always
// zero-terminated when cap > 0). Returns the UTF-8 length needed, not
// counting the terminator; the output is complete when that is < cap.
std::size_t Cp437ToUtf8(const char* in, std::size_t n, char* out, std::size_t cap);

// Converts n bytes of UTF-8 to CP437 into out (capacity cap, zero-
// terminated). Malformed sequences and characters outside the code page
// become '?'. Returns the CP437 length needed, not counting the terminator.
std::size_t Utf8ToCp437(const char* in, std::size_t n, char* out, std::size_t cap);

// Decodes one UTF-8 sequence from in[0..n); returns its length (1 for a
// malformed byte, with *cp = 0xFFFD) or 0 when more bytes are needed.
std::size_t DecodeUtf8(const unsigned char* in, std::size_t n, std::uint32_t* cp);

// Encodes a code point as UTF-8 into out (room for 4); returns its length.
std::size_t EncodeUtf8(std::uint32_t cp, char* out);

}  // namespace System::Platform
