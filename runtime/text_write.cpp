// Writing items to text files. Characters collect in the buffer, which
// goes out through the transfer routine whenever it is full.
#include <algorithm>
#include <cstring>

#include "runtime/exports.h"
#include "runtime/integer_text.h"
#include "runtime/real_format.h"
#include "runtime/text_file.h"

namespace System {
namespace {

// The shared precondition: no pending error and the file open for output
// (else 105).
bool ReadyToWrite(TextFileRecord* f) {
  // While an error is pending, every write routine returns before touching the buffer.
  std::int32_t& pending = PendingIoErrorOfThread();
  if (pending) return false;
  if (f->mode != ModeOutput) {
    pending = IoNotOpenForOutput;
    return false;
  }
  // Put needs a buffer of nonzero size: with size 0 each pass would copy nothing and its loop
  // would never end.
  if (!f->buffer || f->bufferSize == 0) TextSetBuffer(f, nullptr, 0);
  return true;
}

// Makes room by writing the full buffer out; its error is recorded and
// the characters that follow are still taken.
void WriteOutFullBuffer(TextFileRecord* f) {
  // The transfer routine's result goes to SetIoError; Put keeps copying regardless, so later
  // characters of the same call still enter the buffer.
  if (f->transferFunc) SetIoError(f->transferFunc(f));
  // A transfer routine that left the buffer full would make the writer
  // spin or overrun it.
  if (f->bufferPosition >= f->bufferSize) f->bufferPosition = 0;
}

// Copies in pieces that fit. With bufferSize 128, position 120 and count 20, the first pass copies
// 8 and fills the buffer, which is written out at once; once the position is back at 0, the second
// pass copies 12. The check at the top covers a buffer that was already full on entry.
void Put(TextFileRecord* f, const char* chars, std::size_t count) {
  while (count) {
    if (f->bufferPosition >= f->bufferSize) WriteOutFullBuffer(f);
    std::size_t n = std::min<std::size_t>(count, f->bufferSize - f->bufferPosition);
    std::memcpy(f->buffer + f->bufferPosition, chars, n);
    f->bufferPosition += static_cast<std::uint32_t>(n);
    chars += n;
    count -= n;
    if (f->bufferPosition == f->bufferSize) WriteOutFullBuffer(f);
  }
}

void PutSpaces(TextFileRecord* f, std::int64_t count) {
  static const char kSpaces[64] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                   ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                   ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                   ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  // Goes out in pieces of at most 64 from the table; count 150 gives 64, 64 and 22. A count of
  // zero or below writes nothing.
  while (count > 0) {
    std::size_t n = count < 64 ? static_cast<std::size_t>(count) : 64;
    Put(f, kSpaces, n);
    count -= static_cast<std::int64_t>(n);
  }
}

// The text right-justified in width: width - count spaces first.
void PutPadded(TextFileRecord* f, const char* text, std::size_t count, std::int32_t width) {
  // The subtraction is done in 64 bits, so a width below the text length, or a negative width,
  // gives a negative count and no padding: width 3 with "FALSE" gives -2 and the full five
  // characters.
  PutSpaces(f, static_cast<std::int64_t>(width) - static_cast<std::int64_t>(count));
  Put(f, text, count);
}

void CallFlush(TextFileRecord* f) {
  // The flush routine runs only while no error is pending, and its result becomes the pending
  // error.
  if (f->flushFunc && PendingIoErrorOfThread() == 0) SetIoError(f->flushFunc(f));
}

}  // namespace

void TextWriteChar(TextFileRecord* f, char c, std::int32_t width) {
  if (!ReadyToWrite(f)) return;
  PutPadded(f, &c, 1, width);
}

void TextWriteShort(TextFileRecord* f, ConstShortStringPtr text, std::int32_t width) {
  if (!ReadyToWrite(f)) return;
  // Byte 0 of a short string holds its length and the characters follow; a null string writes only
  // the padding.
  PutPadded(f, text ? reinterpret_cast<const char*>(text + 1) : "", text ? text[0] : 0, width);
}

void TextWriteZ(TextFileRecord* f, const char* text, std::int32_t width) {
  if (!ReadyToWrite(f)) return;
  if (!text) text = "";
  PutPadded(f, text, std::strlen(text), width);
}

void TextWriteBoolean(TextFileRecord* f, std::uint8_t value, std::int32_t width) {
  if (!ReadyToWrite(f)) return;
  if (value) {
    PutPadded(f, "TRUE", 4, width);
  } else {
    PutPadded(f, "FALSE", 5, width);
  }
}

void TextWriteInteger(TextFileRecord* f, std::int32_t value, std::int32_t width) {
  if (!ReadyToWrite(f)) return;
  char text[16];
  std::int32_t n = FormatInteger(value, text);
  PutPadded(f, text, static_cast<std::size_t>(n), width);
}

void TextWriteReal(TextFileRecord* f, long double value, std::int32_t width, std::int32_t decimals) {
  if (!ReadyToWrite(f)) return;
  // A negative decimals value asks for a negative digit count that grows with the width: width 0
  // gives min(8, -2) = -2, width 20 gives -12, and widths of 26 or more are held at -18.
  std::int64_t digits = decimals >= 0 ? decimals : std::min<std::int64_t>(8 - static_cast<std::int64_t>(width), -2);
  if (digits < -18) digits = -18;
  char text[kRealTextCapacity];
  std::int32_t n = FormatRealDigits(value, static_cast<std::int32_t>(digits), text);
  PutPadded(f, text, static_cast<std::size_t>(n), width);
}

void TextWriteEnd(TextFileRecord* f) {
  if (!ReadyToWrite(f)) return;
  CallFlush(f);
}

void TextWriteLineEnd(TextFileRecord* f) {
  if (!ReadyToWrite(f)) return;
  // The line ends with carriage return and line feed, and the file's flush routine then runs.
  Put(f, "\r\n", 2);
  CallFlush(f);
}

std::int32_t TextWriteChars(TextFileRecord* f, const char* chars, std::uint32_t count) {
  if (ReadyToWrite(f)) {
    Put(f, chars, count);
    CallFlush(f);
  }
  // The pending error is returned whether it arose in this call or was already there, in which
  // case nothing was written.
  return PendingIoErrorOfThread();
}

TAVRIL_EXPORT(2205, "TextWriteChar", Routine, &TextWriteChar);
TAVRIL_EXPORT(2298, "TextWriteShort", Routine, &TextWriteShort);
TAVRIL_EXPORT(2260, "TextWriteZ", Routine, &TextWriteZ);
TAVRIL_EXPORT(2256, "TextWriteBoolean", Routine, &TextWriteBoolean);
TAVRIL_EXPORT(2255, "TextWriteInteger", Routine, &TextWriteInteger);
TAVRIL_EXPORT(2232, "TextWriteReal", Routine, &TextWriteReal);
TAVRIL_EXPORT(2184, "TextWriteEnd", Routine, &TextWriteEnd);
TAVRIL_EXPORT(2194, "TextWriteLineEnd", Routine, &TextWriteLineEnd);

}  // namespace System
