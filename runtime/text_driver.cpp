#include "runtime/text_driver.h"

#include <cstring>

#include "runtime/platform/codepage.h"
#include "runtime/platform/files.h"
#include "runtime/runtime_thread_variables.h"
#include "runtime/text_staging.h"

namespace System {
namespace {

namespace P = Platform;

// The default driver's use of the user data: userData[0] holds flags,
// userData[1] the number of bytes of an incomplete UTF-8 sequence read from
// a terminal, userData[2..5] those bytes.
constexpr unsigned char kTerminalOutput = 1;  // CP437 becomes UTF-8
constexpr unsigned char kTerminalInput = 2;   // UTF-8 becomes CP437
constexpr int kCarryCount = 1;
constexpr int kCarryBytes = 2;

std::uint32_t OpenModeOr(std::uint32_t mode, std::uint32_t fallback) {
  if (mode == 0) mode = fallback;
  // A mode without sharing bits shares with everyone.
  if ((mode & 0x70) == 0) mode |= P::OPEN_SHARE_DENYNONE;
  return mode;
}

// Terminal input arrives as UTF-8; the library reads CP437. Sequences cut
// by the end of a read are kept for the next refill.
std::int32_t ReadTerminal(TextFileRecord* f) {
  unsigned char bytes[256 + 4];
  std::uint32_t carry = f->userData[kCarryCount] <= 3 ? f->userData[kCarryCount] : 0;
  std::memcpy(bytes, f->userData + kCarryBytes, carry);
  std::uint32_t room = f->bufferSize < 256 ? f->bufferSize : 256;
  f->bufferPosition = 0;
  f->bufferEnd = 0;
  for (;;) {
    std::uint32_t got = 0;
    std::uint32_t rc = P::DosRead(f->handle, bytes + carry, room, &got);
    if (rc) return IoErrorOfPlatformError(rc);
    std::size_t n = carry + got, i = 0;
    std::uint32_t out = 0;
    while (i < n && out < f->bufferSize) {
      std::uint32_t cp;
      std::size_t len = P::DecodeUtf8(bytes + i, n - i, &cp);
      if (len == 0) {
        if (got != 0) break;  // the rest of the sequence comes with the next read
        cp = 0xFFFD;          // the input ended inside a sequence
        len = n - i;
      }
      f->buffer[out++] = static_cast<char>(cp < 0x80 ? cp : P::UnicodeToCp437(cp));
      i += len;
    }
    carry = static_cast<std::uint32_t>(n - i);
    std::memmove(bytes, bytes + i, carry);
    if (out > 0 || got == 0) {
      f->userData[kCarryCount] = static_cast<unsigned char>(carry);
      std::memcpy(f->userData + kCarryBytes, bytes, carry);
      f->bufferEnd = out;
      return 0;
    }
  }
}

std::int32_t WriteOut(TextFileRecord* f, bool checkCount) {
  std::uint32_t n = f->bufferPosition < f->bufferSize ? f->bufferPosition : f->bufferSize;
  f->bufferPosition = 0;
  if (n == 0) return 0;
  std::uint32_t written = 0;
  if (f->userData[0] & kTerminalOutput) {
    char utf8[128 * 3 + 1];
    for (std::uint32_t i = 0; i < n;) {
      std::uint32_t part = n - i < 128 ? n - i : 128;
      std::size_t len = P::Cp437ToUtf8(f->buffer + i, part, utf8, sizeof utf8);
      std::uint32_t rc = P::DosWrite(f->handle, utf8, static_cast<std::uint32_t>(len), &written);
      if (rc) return IoErrorOfPlatformError(rc);
      if (checkCount && written != len) return IoShortWrite;
      i += part;
    }
    return 0;
  }
  // The platform's write continues partial writes until all is written or
  // an error stops it, for devices and pipes too.
  std::uint32_t rc = P::DosWrite(f->handle, f->buffer, n, &written);
  if (rc) return IoErrorOfPlatformError(rc);
  return checkCount && written != n ? IoShortWrite : 0;
}

// Positions a disk file opened for appending: a Ctrl-Z among its last 128
// bytes and everything after it are cut off, and writing continues at the
// end.
std::int32_t PositionForAppend(TextFileRecord* f) {
  std::int64_t size = 0;
  if (std::uint32_t rc = P::DosSetFilePtrL(f->handle, 0, P::FILE_END, &size)) return IoErrorOfPlatformError(rc);
  std::int64_t start = size > 128 ? size - 128 : 0;
  std::uint32_t got = 0;
  bool read = P::DosSetFilePtrL(f->handle, start, P::FILE_BEGIN, nullptr) == 0 &&
              P::DosRead(f->handle, f->defaultBuffer, 128, &got) == 0;
  // A file that cannot be read (opened write-only) has no Ctrl-Z to find.
  const void* z = read ? std::memchr(f->defaultBuffer, kCtrlZ, got) : nullptr;
  if (z) {
    std::int64_t cut = start + (static_cast<const char*>(z) - f->defaultBuffer);
    if (std::uint32_t rc = P::DosSetFilePtrL(f->handle, cut, P::FILE_BEGIN, nullptr)) return IoErrorOfPlatformError(rc);
    if (std::uint32_t rc = P::DosSetFileSizeL(f->handle, cut)) return IoErrorOfPlatformError(rc);
    return 0;
  }
  return IoErrorOfPlatformError(P::DosSetFilePtrL(f->handle, 0, P::FILE_END, nullptr));
}

}  // namespace

std::int32_t DefaultTextFileRead(TextFileRecord* f) {
  if (f->userData[0] & kTerminalInput) return ReadTerminal(f);
  if (TextStage* s = TextStageOf(f)) return StagedRead(f, s);
  std::uint32_t got = 0;
  std::uint32_t rc = P::DosRead(f->handle, f->buffer, f->bufferSize, &got);
  f->bufferPosition = 0;
  f->bufferEnd = rc ? 0 : got;
  return IoErrorOfPlatformError(rc);
}

std::int32_t DefaultTextFileWrite(TextFileRecord* f) {
  if (TextStage* s = TextStageOf(f)) return StagedWrite(f, s);
  return WriteOut(f, true);
}

std::int32_t DefaultTextDeviceWrite(TextFileRecord* f) { return WriteOut(f, false); }

std::int32_t DefaultTextHandleClose(TextFileRecord* f) {
  std::int32_t staged = DetachTextStage(f);
  if (f->handle <= 2) return staged;  // the standard handles stay open
  std::int32_t closed = IoErrorOfPlatformError(P::DosClose(f->handle));
  return staged ? staged : closed;
}

std::int32_t DefaultTextOpen(TextFileRecord* f) {
  f->closeFunc = DefaultTextHandleClose;
  f->flushFunc = nullptr;
  f->userData[0] = 0;
  f->userData[kCarryCount] = 0;
  if (f->name[0] == '\0') {
    f->handle = f->mode == ModeInput ? 0 : 1;
  } else {
    RuntimeThreadVariables& tv = RuntimeThreadVars();
    std::uint32_t mode, flags;
    if (f->mode == ModeInput) {
      mode = OpenModeOr(tv.textReadMode, 0x40);
      flags = P::OPEN_ACTION_OPEN_IF_EXISTS | P::OPEN_ACTION_FAIL_IF_NEW;
    } else if (f->mode == ModeInOut) {
      mode = OpenModeOr(tv.textWriteMode, 0x42);
      flags = P::OPEN_ACTION_OPEN_IF_EXISTS | P::OPEN_ACTION_FAIL_IF_NEW;
    } else {
      mode = OpenModeOr(tv.textWriteMode, 0x42);
      flags = P::OPEN_ACTION_REPLACE_IF_EXISTS | P::OPEN_ACTION_CREATE_IF_NEW;
    }
    std::uint32_t action = 0;
    P::FileHandle handle = 0;
    std::uint32_t rc = P::DosOpen(f->name, &handle, &action, 0, 0, flags, mode);
    if (rc) return IoErrorOfPlatformError(rc);
    f->handle = handle;
  }
  std::uint32_t type = 0, attribute = 0;
  bool known = P::DosQueryHType(f->handle, &type, &attribute) == 0;
  bool terminal = known && type == P::HANDTYPE_DEVICE && (attribute & P::DEVATTR_STDOUT);
  // Named disk files get a stage; the standard handles are shared with
  // other users of the process's handles and work on them directly.
  bool staged = f->name[0] != '\0' && known && type == P::HANDTYPE_FILE;
  if (f->mode == ModeInput) {
    f->transferFunc = DefaultTextFileRead;
    if (terminal) f->userData[0] = kTerminalInput;
    if (staged) AttachTextStage(f);
    return 0;
  }
  if (!known || type != P::HANDTYPE_FILE) {
    // Devices and pipes get every write statement at once.
    f->transferFunc = DefaultTextDeviceWrite;
    f->flushFunc = DefaultTextDeviceWrite;
    if (terminal) f->userData[0] = kTerminalOutput;
  } else {
    f->transferFunc = DefaultTextFileWrite;
    if (f->mode == ModeInOut) {
      if (std::int32_t rc = PositionForAppend(f)) {
        DefaultTextHandleClose(f);
        return rc;
      }
    }
    if (staged) AttachTextStage(f);
  }
  f->mode = ModeOutput;
  return 0;
}

}  // namespace System
