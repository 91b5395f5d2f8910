// Reading items from text files and the end tests. The scans work on the
// buffer in place and call the transfer routine only when it runs dry.
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/exports.h"
#include "runtime/integer_text.h"
#include "runtime/real_parse.h"
#include "runtime/text_file.h"

namespace System {
namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';

bool IsLineEnd(char c) { return c == kCR || c == kLF || c == kCtrlZ; }

// Index of the first line end or Ctrl-Z among p[0..n), or n. With SSE2
// sixteen bytes are compared at a time, and the last part of the range is
// taken by one block that overlaps the one before instead of byte by byte.
[[gnu::always_inline]] inline std::uint32_t FindLineEnd(const char* p, std::uint32_t n) {
#if defined(__SSE2__)
  if (n >= 16) {
    const __m128i cr = _mm_set1_epi8(kCR), lf = _mm_set1_epi8(kLF), eof = _mm_set1_epi8(kCtrlZ);
    auto ends = [&](std::uint32_t at) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
      __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, eof));
      return static_cast<unsigned>(_mm_movemask_epi8(hit));
    };
    std::uint32_t i = 0;
    for (; i + 16 <= n; i += 16) {
      if (unsigned m = ends(i)) return i + static_cast<std::uint32_t>(__builtin_ctz(m));
    }
    if (i == n) return n;
    // Bytes before i were already looked at.
    unsigned m = ends(n - 16) >> (16 - (n - i));
    return m ? i + static_cast<std::uint32_t>(__builtin_ctz(m)) : n;
  }
#endif
  for (std::uint32_t i = 0; i < n; ++i) {
    if (IsLineEnd(p[i])) return i;
  }
  return n;
}

// The shared precondition: no pending error and the file open for input
// (else 104).
bool ReadyToRead(TextFileRecord* f) {
  std::int32_t& pending = PendingIoErrorOfThread();
  if (pending) return false;
  if (f->mode != ModeInput) {
    pending = IoNotOpenForInput;
    return false;
  }
  return true;
}

// True when a character is waiting; refills the buffer when it is empty.
// False at the end of the data.
[[gnu::noinline]] bool Refill(TextFileRecord* f) {
  if (f->bufferEnd > f->bufferSize) f->bufferEnd = f->bufferSize;  // a driver's slip
  if (f->bufferPosition < f->bufferEnd) return true;
  if (!f->transferFunc) return false;
  SetIoError(f->transferFunc(f));
  if (f->bufferEnd > f->bufferSize) f->bufferEnd = f->bufferSize;
  return f->bufferPosition < f->bufferEnd;
}

[[gnu::always_inline]] inline bool Available(TextFileRecord* f) {
  if (f->bufferPosition < f->bufferEnd && f->bufferEnd <= f->bufferSize) return true;
  return Refill(f);
}

// Skips characters up to 0x20 that keep() accepts, stopping at a Ctrl-Z.
template <typename Keep>
void SkipBlanks(TextFileRecord* f, Keep keep) {
  while (Available(f)) {
    char c = f->buffer[f->bufferPosition];
    if (static_cast<unsigned char>(c) > 0x20 || c == kCtrlZ || !keep(c)) return;
    ++f->bufferPosition;
  }
}

// Copies characters up to (not including) the next line end or Ctrl-Z,
// at most maximum; returns the count.
std::uint32_t ReadLine(TextFileRecord* f, char* out, std::uint32_t maximum) {
  std::uint32_t count = 0;
  while (count < maximum && Available(f)) {
    const char* p = f->buffer + f->bufferPosition;
    std::uint32_t n = f->bufferEnd - f->bufferPosition;
    if (n > maximum - count) n = maximum - count;
    std::uint32_t i = FindLineEnd(p, n);
    std::memcpy(out + count, p, i);
    count += i;
    f->bufferPosition += i;
    if (i < n) break;
  }
  return count;
}

// Takes up to limit characters above 0x20 after skipping blanks.
std::size_t ReadToken(TextFileRecord* f, char* token, std::size_t limit) {
  SkipBlanks(f, [](char) { return true; });
  std::size_t n = 0;
  while (n < limit && Available(f)) {
    char c = f->buffer[f->bufferPosition];
    if (static_cast<unsigned char>(c) <= 0x20) break;
    token[n++] = c;
    ++f->bufferPosition;
  }
  return n;
}

void CallFlush(TextFileRecord* f) {
  if (f->flushFunc && PendingIoErrorOfThread() == 0) SetIoError(f->flushFunc(f));
}

}  // namespace

char TextReadChar(TextFileRecord* f) {
  if (!ReadyToRead(f) || !Available(f)) return kCtrlZ;
  return f->buffer[f->bufferPosition++];
}

void TextReadShort(TextFileRecord* f, ShortStringPtr destination, std::int32_t maximum) {
  if (!ReadyToRead(f)) return;
  std::uint32_t m = maximum < 0 ? 0 : maximum > 255 ? 255 : static_cast<std::uint32_t>(maximum);
  destination[0] = static_cast<unsigned char>(ReadLine(f, reinterpret_cast<char*>(destination + 1), m));
}

void TextReadZ(TextFileRecord* f, char* destination, std::int32_t maximum) {
  if (!ReadyToRead(f)) return;
  std::uint32_t m = maximum < 0 ? 0 : static_cast<std::uint32_t>(maximum);
  destination[ReadLine(f, destination, m)] = '\0';
}

std::int32_t TextReadInteger(TextFileRecord* f) {
  if (!ReadyToRead(f)) return 0;
  char token[32];
  std::size_t n = ReadToken(f, token, sizeof token);
  if (n == 0) return 0;
  std::size_t stop = 0;
  std::int32_t value = 0;
  if (!ParseInteger(token, n, &stop, &value) || stop != n) {
    SetIoError(IoInvalidNumber);
    return 0;
  }
  return value;
}

long double TextReadReal(TextFileRecord* f) {
  if (!ReadyToRead(f)) return 0.0L;
  char token[80];
  std::size_t n = ReadToken(f, token, sizeof token);
  if (n == 0) return 0.0L;
  std::size_t stop = 0;
  long double value = 0.0L;
  if (!ParseReal(token, n, &stop, &value) || stop != n) {
    SetIoError(IoInvalidNumber);
    return 0.0L;
  }
  return value;
}

void TextReadEnd(TextFileRecord* f) {
  if (!ReadyToRead(f)) return;
  CallFlush(f);
}

void TextReadLineEnd(TextFileRecord* f) {
  if (!ReadyToRead(f)) return;
  while (Available(f)) {
    const char* p = f->buffer + f->bufferPosition;
    std::uint32_t n = f->bufferEnd - f->bufferPosition;
    // After a line was read the line end is usually the next character.
    std::uint32_t i = IsLineEnd(p[0]) ? 0 : FindLineEnd(p, n);
    f->bufferPosition += i;
    if (i == n) continue;
    char c = p[i];
    if (c == kCtrlZ) break;  // the end of the data stays
    ++f->bufferPosition;
    // CR LF is one line end, also when the LF comes with the next refill.
    if (c == kCR && Available(f) && f->buffer[f->bufferPosition] == kLF) ++f->bufferPosition;
    break;
  }
  CallFlush(f);
}

bool TextAtEnd(TextFileRecord* f) {
  if (!ReadyToRead(f) || !Available(f)) return true;
  return f->buffer[f->bufferPosition] == kCtrlZ;
}

bool TextAtLineEnd(TextFileRecord* f) {
  if (!ReadyToRead(f) || !Available(f)) return true;
  return IsLineEnd(f->buffer[f->bufferPosition]);
}

bool TextSkipToEnd(TextFileRecord* f) {
  if (!ReadyToRead(f)) return true;
  SkipBlanks(f, [](char) { return true; });
  return !Available(f) || f->buffer[f->bufferPosition] == kCtrlZ;
}

bool TextSkipToLineEnd(TextFileRecord* f) {
  if (!ReadyToRead(f)) return true;
  SkipBlanks(f, [](char c) { return c != kCR && c != kLF; });
  return !Available(f) || IsLineEnd(f->buffer[f->bufferPosition]);
}

TAVRIL_EXPORT(2188, "TextReadChar", Routine, &TextReadChar);
TAVRIL_EXPORT(2282, "TextReadShort", Routine, &TextReadShort);
TAVRIL_EXPORT(2238, "TextReadZ", Routine, &TextReadZ);
TAVRIL_EXPORT(2233, "TextReadInteger", Routine, &TextReadInteger);
TAVRIL_EXPORT(2217, "TextReadReal", Routine, &TextReadReal);
TAVRIL_EXPORT(2150, "TextReadEnd", Routine, &TextReadEnd);
TAVRIL_EXPORT(2182, "TextReadLineEnd", Routine, &TextReadLineEnd);
TAVRIL_EXPORT(2330, "TextAtEnd", Routine, &TextAtEnd);
TAVRIL_EXPORT(2185, "TextAtLineEnd", Routine, &TextAtLineEnd);
TAVRIL_EXPORT(2181, "TextSkipToEnd", Routine, &TextSkipToEnd);
TAVRIL_EXPORT(2244, "TextSkipToLineEnd", Routine, &TextSkipToLineEnd);

}  // namespace System
