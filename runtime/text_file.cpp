/*
 * Implements assigning, opening, flushing, closing and whole-statement writing of text file
 * records, with a built-in driver on the platform's handles. TextAssignZ installs OpenHandle as
 * the open routine. Open resets the buffer, sets the mode and calls that routine. OpenHandle
 * installs ReadBuffer or WriteBuffer as the transfer routine and CloseHandle as the close routine.
 * NoteDevice then marks device and pipe output so that TextWriteChars writes it out after every
 * call. Failures are stored in the thread's pendingIoError through Fail.
 */
#include "runtime/text_file.h"

#include <cstring>

#include "runtime/exports.h"
#include "runtime/platform/codepage.h"
#include "runtime/platform/files.h"
#include "runtime/runtime_thread_variables.h"

namespace System {

TextFileRecord StandardInput{};
TextFileRecord StandardOutput{};

// Platform codes 1 to 88 pass through unchanged, ERROR_OPEN_FAILED becomes 2, and any other code
// is negated, so a platform code of 200 gives -200.
std::int32_t IoErrorOfPlatformError(std::uint32_t rc) {
  if (rc == 0) return 0;
  if (rc <= 88) return static_cast<std::int32_t>(rc);
  if (rc == Platform::ERROR_OPEN_FAILED) return 2;
  return -static_cast<std::int32_t>(rc);
}

namespace {

// A zero code leaves any earlier pending error in place.
std::int32_t Fail(std::int32_t code) {
  if (code) RuntimeThreadVars().pendingIoError = code;
  return code;
}

// On a failed read bufferEnd is 0, so the buffer looks empty rather than holding stale characters.
std::int32_t ReadBuffer(TextFileRecord* f) {
  std::uint32_t got = 0;
  std::uint32_t rc = Platform::DosRead(f->handle, f->buffer, f->bufferSize, &got);
  f->bufferPosition = 0;
  f->bufferEnd = rc ? 0 : got;
  return IoErrorOfPlatformError(rc);
}

// userData[0] of the default driver: the handle is a terminal, whose text
// is UTF-8 while the library's text is CP437.
constexpr unsigned char kTerminalOutput = 1;

// bufferPosition is cleared before writing, so the characters are dropped even when the write
// fails. Terminal output is converted in pieces of 128 characters; utf8 has room for 3 bytes per
// character plus one.
std::int32_t WriteBuffer(TextFileRecord* f) {
  std::uint32_t n = f->bufferPosition;
  f->bufferPosition = 0;
  if (n == 0) return 0;
  std::uint32_t written = 0;
  if (f->userData[0] == kTerminalOutput) {
    char utf8[128 * 3 + 1];
    for (std::uint32_t i = 0; i < n;) {
      std::uint32_t part = n - i < 128 ? n - i : 128;
      std::size_t len = Platform::Cp437ToUtf8(f->buffer + i, part, utf8, sizeof utf8);
      std::uint32_t rc = Platform::DosWrite(f->handle, utf8, static_cast<std::uint32_t>(len), &written);
      if (rc) return IoErrorOfPlatformError(rc);
      if (written != len) return 101;
      i += part;
    }
    return 0;
  }
  std::uint32_t rc = Platform::DosWrite(f->handle, f->buffer, n, &written);
  if (rc) return IoErrorOfPlatformError(rc);
  return written == n ? 0 : 101;
}

// Applies only to output. If the handle type cannot be queried, the record stays as a disk file
// with no flush routine.
void NoteDevice(TextFileRecord* f) {
  std::uint32_t type = 0, attr = 0;
  if (f->mode != ModeInput && Platform::DosQueryHType(f->handle, &type, &attr) == 0 &&
      type != Platform::HANDTYPE_FILE) {
    f->flushFunc = WriteBuffer;
    if (type == Platform::HANDTYPE_DEVICE && (attr & Platform::DEVATTR_STDOUT)) f->userData[0] = kTerminalOutput;
  }
}

// Handles 0 to 2 of a record with an empty name are left open.
std::int32_t CloseHandle(TextFileRecord* f) {
  if (f->name[0] == '\0' && f->handle <= 2) return 0;  // the standard handles stay open
  return IoErrorOfPlatformError(Platform::DosClose(f->handle));
}

// The thread's mode is used when it is nonzero, else 0x40 or 0x42. Any record mode other than
// input takes the create-or-replace flags.
std::int32_t OpenHandle(TextFileRecord* f) {
  f->transferFunc = f->mode == ModeInput ? ReadBuffer : WriteBuffer;
  f->flushFunc = nullptr;
  f->closeFunc = CloseHandle;
  if (f->name[0] == '\0') {
    f->handle = f->mode == ModeInput ? 0 : 1;
    // Output to a device is written after each write statement.
    NoteDevice(f);
    return 0;
  }
  RuntimeThreadVariables& tv = RuntimeThreadVars();
  std::uint32_t mode, flags;
  if (f->mode == ModeInput) {
    mode = tv.textReadMode ? tv.textReadMode : 0x40;
    flags = Platform::OPEN_ACTION_OPEN_IF_EXISTS | Platform::OPEN_ACTION_FAIL_IF_NEW;
  } else {
    mode = tv.textWriteMode ? tv.textWriteMode : 0x42;
    flags = Platform::OPEN_ACTION_REPLACE_IF_EXISTS | Platform::OPEN_ACTION_CREATE_IF_NEW;
  }
  // A mode with none of the bits in 0x70 gets 0x40 added, so a thread mode of 0x02 opens with
  // 0x42.
  if ((mode & 0x70) == 0) mode |= 0x40;
  std::uint32_t action = 0;
  std::uint32_t rc = Platform::DosOpen(f->name, &f->handle, &action, 0, 0, flags, mode);
  if (rc) return IoErrorOfPlatformError(rc);
  NoteDevice(f);
  return 0;
}

// An unrecognised mode tag gives 102. An open record is closed first, and an error from that close
// stays pending. A nil open routine falls back to OpenHandle, and a failed open returns the record
// to ModeClosed.
std::int32_t Open(TextFileRecord* f, std::uint32_t mode) {
  if (f->mode != ModeClosed && f->mode != ModeInput && f->mode != ModeOutput && f->mode != ModeInOut) {
    return Fail(102);
  }
  if (f->mode != ModeClosed) TextClose(f);
  f->mode = mode;
  f->bufferPosition = 0;
  f->bufferEnd = 0;
  std::int32_t rc = f->openFunc ? f->openFunc(f) : OpenHandle(f);
  if (rc) {
    f->mode = ModeClosed;
    return Fail(rc);
  }
  return 0;
}

}  // namespace

// The whole record is cleared before the fields are set, and the name is cut to 259 characters.
void TextAssignZ(TextFileRecord* f, const char* name) {
  std::memset(f, 0, sizeof *f);
  f->handle = 0xFFFFFFFFu;
  f->mode = ModeClosed;
  f->bufferSize = sizeof f->defaultBuffer;
  f->buffer = f->defaultBuffer;
  f->openFunc = OpenHandle;
  std::size_t n = name ? std::strlen(name) : 0;
  if (n > sizeof f->name - 1) n = sizeof f->name - 1;
  if (n) std::memcpy(f->name, name, n);
  f->name[n] = '\0';
}

std::int32_t TextOpenRead(TextFileRecord* f) { return Open(f, ModeInput); }
std::int32_t TextOpenWrite(TextFileRecord* f) { return Open(f, ModeOutput); }

// An input file gives 105; a closed or unassigned record gives 103.
std::int32_t TextFlush(TextFileRecord* f) {
  if (f->mode != ModeOutput) return Fail(f->mode == ModeInput ? 105 : 103);
  return Fail(f->transferFunc ? f->transferFunc(f) : 0);
}

// A closed record gives 103 and an unassigned one 102. The write-out error takes precedence over
// the close error, and the record ends closed either way.
std::int32_t TextClose(TextFileRecord* f) {
  if (f->mode != ModeInput && f->mode != ModeOutput && f->mode != ModeInOut) {
    return Fail(f->mode == ModeClosed ? 103 : 102);
  }
  std::int32_t rc = 0;
  if (f->mode == ModeOutput && f->transferFunc) rc = f->transferFunc(f);
  std::int32_t rc2 = f->closeFunc ? f->closeFunc(f) : 0;
  f->mode = ModeClosed;
  return Fail(rc ? rc : rc2);
}

// The characters are copied in pieces of the free room, and a full buffer is written out. With 128
// bytes, position 100 and 60 characters: 28 are copied, the buffer is written, and 32 are left
// waiting. Device output is then written through flushFunc.
std::int32_t TextWriteChars(TextFileRecord* f, const char* chars, std::uint32_t count) {
  if (f->mode != ModeOutput) return Fail(f->mode == ModeInput ? 105 : 103);
  while (count) {
    std::uint32_t room = f->bufferSize - f->bufferPosition;
    std::uint32_t n = count < room ? count : room;
    std::memcpy(f->buffer + f->bufferPosition, chars, n);
    f->bufferPosition += n;
    chars += n;
    count -= n;
    if (f->bufferPosition == f->bufferSize) {
      if (std::int32_t rc = f->transferFunc(f)) return Fail(rc);
    }
  }
  if (f->flushFunc) return Fail(f->flushFunc(f));
  return 0;
}

TAVRIL_EXPORT(2203, "StandardInput", Variable, &StandardInput);
TAVRIL_EXPORT(2311, "StandardOutput", Variable, &StandardOutput);

}  // namespace System
