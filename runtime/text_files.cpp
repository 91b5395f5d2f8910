// Assigning, buffering, opening and closing text files.
#include <cstring>

#include "runtime/exports.h"
#include "runtime/text_driver.h"
#include "runtime/text_file.h"
#include "runtime/text_staging.h"

namespace System {

// Both standard records start zeroed, so their mode is no valid tag until they are assigned.
TextFileRecord StandardInput{};
TextFileRecord StandardOutput{};

namespace {

// Handle, user data and all routines other than the open routine are left zero. Names longer than
// 259 characters are cut.
void Prepare(TextFileRecord* f, const char* name, std::size_t n) {
  std::memset(f, 0, sizeof *f);
  f->mode = ModeClosed;
  f->bufferSize = sizeof f->defaultBuffer;
  f->buffer = f->defaultBuffer;
  f->openFunc = DefaultTextOpen;
  if (n > sizeof f->name - 1) n = sizeof f->name - 1;
  if (n) std::memcpy(f->name, name, n);
  f->name[n] = '\0';
}

// Input and output records are closed first, and a closed record goes straight on. Any other tag,
// ModeInOut included, gives IoNotAssigned. A nil open routine counts as success with no routines
// installed.
std::int32_t Open(TextFileRecord* f, std::uint32_t mode) {
  if (f->mode == ModeInput || f->mode == ModeOutput) {
    TextClose(f);
  } else if (f->mode != ModeClosed) {
    return SetIoError(IoNotAssigned);
  }
  f->mode = mode;
  f->bufferPosition = 0;
  f->bufferEnd = 0;
  std::int32_t rc = f->openFunc ? f->openFunc(f) : 0;
  if (rc) {
    f->mode = ModeClosed;
    return SetIoError(rc);
  }
  return 0;
}

}  // namespace

// The length byte bounds the name, and characters from the first 0 on are dropped. A nil name
// gives an empty name, which selects a standard handle.
void TextAssign(TextFileRecord* f, ConstShortStringPtr name) {
  const char* chars = name ? reinterpret_cast<const char*>(name + 1) : "";
  std::size_t n = name ? name[0] : 0;
  const void* zero = std::memchr(chars, 0, n);
  if (zero) n = static_cast<std::size_t>(static_cast<const char*>(zero) - chars);
  Prepare(f, chars, n);
}

void TextAssignZ(TextFileRecord* f, const char* name) {
  // Looks at no more than the 259 characters that are kept.
  std::size_t n = 0;
  if (name) {
    while (n < sizeof f->name - 1 && name[n]) ++n;
  }
  Prepare(f, name, n);
}

void TextSetBuffer(TextFileRecord* f, void* buffer, std::uint32_t size) {
  if (!buffer || size == 0) {
    buffer = f->defaultBuffer;
    size = sizeof f->defaultBuffer;
  }
  f->buffer = static_cast<char*>(buffer);
  f->bufferSize = size;
  f->bufferPosition = 0;
  f->bufferEnd = 0;
}

std::int32_t TextOpenRead(TextFileRecord* f) { return Open(f, ModeInput); }
std::int32_t TextOpenWrite(TextFileRecord* f) { return Open(f, ModeOutput); }
std::int32_t TextOpenAppend(TextFileRecord* f) { return Open(f, ModeInOut); }

// An input file returns 0 without touching PendingIoError. The stage is drained only after the
// transfer routine succeeds.
std::int32_t TextFlush(TextFileRecord* f) {
  if (f->mode == ModeInput) return 0;
  if (f->mode != ModeOutput) return SetIoError(IoNotOpen);
  std::int32_t rc = f->transferFunc ? f->transferFunc(f) : 0;
  // The default driver gathers disk output in a stage; flushing empties it.
  if (rc == 0 && f->transferFunc == DefaultTextFileWrite) rc = DrainTextStage(f);
  return SetIoError(rc);
}

// The write-out error is reported before the close error, and the record ends closed in every
// case.
std::int32_t TextClose(TextFileRecord* f) {
  if (f->mode != ModeInput && f->mode != ModeOutput) return SetIoError(IoNotOpen);
  std::int32_t rc = 0;
  if (f->mode == ModeOutput && f->transferFunc) rc = f->transferFunc(f);
  std::int32_t closed = f->closeFunc ? f->closeFunc(f) : 0;
  f->mode = ModeClosed;
  return SetIoError(rc ? rc : closed);
}

TAVRIL_EXPORT(2203, "StandardInput", Variable, &StandardInput);
TAVRIL_EXPORT(2311, "StandardOutput", Variable, &StandardOutput);
TAVRIL_EXPORT(2261, "TextAssign", Routine, &TextAssign);
TAVRIL_EXPORT(2331, "TextAssignZ", Routine, &TextAssignZ);
TAVRIL_EXPORT(2271, "TextSetBuffer", Routine, &TextSetBuffer);
TAVRIL_EXPORT(2257, "TextOpenRead", Routine, &TextOpenRead);
TAVRIL_EXPORT(2342, "TextOpenWrite", Routine, &TextOpenWrite);
TAVRIL_EXPORT(2212, "TextOpenAppend", Routine, &TextOpenAppend);
TAVRIL_EXPORT(2208, "TextClose", Routine, &TextClose);
TAVRIL_EXPORT(2249, "TextFlush", Routine, &TextFlush);

}  // namespace System
