// Typed and untyped files over the platform's handles.
#include <cstring>
#include <limits>

#include "runtime/binary_file.h"
#include "runtime/exports.h"
#include "runtime/platform/files.h"
#include "runtime/runtime_thread_variables.h"

namespace System {
namespace {

namespace P = Platform;

// The largest piece handed to one platform call.
constexpr std::uint64_t kPiece = 1u << 30;

// Zeroes the whole record, marks it closed and copies at most one byte less than the name buffer
// holds, so the stored name always ends in a NUL even when the given name is longer.
void Prepare(BinaryFileRecord* f, const char* name, std::size_t n) {
  std::memset(f, 0, sizeof *f);
  f->mode = ModeClosed;
  if (n > sizeof f->name - 1) n = sizeof f->name - 1;
  if (n) std::memcpy(f->name, name, n);
  f->name[n] = '\0';
}

// Only ModeInOut counts as open; any other mode stores IoNotOpen, so callers can simply return on
// false.
bool IsOpen(BinaryFileRecord* f) {
  if (f->mode == ModeInOut) return true;
  SetIoError(IoNotOpen);
  return false;
}

// Turns a platform return code into an I/O error and stores it; true means the stored error is
// nonzero, which lets callers write `if (Stored(...)) return`.
bool Stored(std::uint32_t rc) { return SetIoError(IoErrorOfPlatformError(rc)) != 0; }

// Reads until bytes have come or the data ends (pipes deliver in parts).
std::uint32_t ReadFully(std::uint32_t handle, void* buffer, std::uint64_t bytes, std::uint64_t* done) {
  *done = 0;
  char* p = static_cast<char*>(buffer);
  // Each call asks for at most kPiece bytes so the request fits the 32-bit count; a 3 GiB read
  // takes three calls of 1 GiB each.
  while (*done < bytes) {
    std::uint64_t left = bytes - *done;
    std::uint32_t ask = static_cast<std::uint32_t>(left < kPiece ? left : kPiece);
    std::uint32_t got = 0;
    if (std::uint32_t rc = P::DosRead(handle, p + *done, ask, &got)) return rc;
    // A call that returns no bytes marks the end of the data, so the loop stops with *done below
    // bytes and the caller decides whether that is an error.
    if (got == 0) break;
    *done += got;
  }
  return P::NO_ERROR;
}

std::uint32_t WriteFully(std::uint32_t handle, const void* buffer, std::uint64_t bytes, std::uint64_t* done) {
  *done = 0;
  const char* p = static_cast<const char*>(buffer);
  while (*done < bytes) {
    std::uint64_t left = bytes - *done;
    std::uint32_t ask = static_cast<std::uint32_t>(left < kPiece ? left : kPiece);
    std::uint32_t put = 0;
    // The bytes actually written are added before rc is checked, so a failing call still reports
    // its partial progress.
    std::uint32_t rc = P::DosWrite(handle, p + *done, ask, &put);
    *done += put;
    if (rc) return rc;
    // A short write stops the loop, leaving *done below bytes for Transfer to report.
    if (put < ask) break;
  }
  return P::NO_ERROR;
}

void Open(BinaryFileRecord* f, std::uint32_t recordSize, bool create) {
  // Opening a record that is already open closes it first; a mode that is neither open nor closed
  // is rejected as not assigned.
  if (f->mode == ModeInOut) {
    RecordFileClose(f);
  } else if (f->mode != ModeClosed) {
    SetIoError(IoNotAssigned);
    return;
  }
  // With an empty name no file is opened: reading uses handle 0 and writing uses handle 1, and
  // RecordFileClose leaves handles 0 to 2 open.
  std::uint32_t handle = create ? 1 : 0;
  if (f->name[0]) {
    std::uint32_t mode = 0x42, flags = P::OPEN_ACTION_REPLACE_IF_EXISTS | P::OPEN_ACTION_CREATE_IF_NEW;
    if (!create) {
      mode = RuntimeThreadVars().fileOpenMode;
      // When the thread's open mode has none of the 0x70 bits set, deny-none sharing is added.
      if ((mode & 0x70) == 0) mode |= P::OPEN_SHARE_DENYNONE;
      flags = P::OPEN_ACTION_OPEN_IF_EXISTS | P::OPEN_ACTION_FAIL_IF_NEW;
    }
    std::uint32_t action = 0;
    if (Stored(P::DosOpen(f->name, &handle, &action, 0, 0, flags, mode))) return;
  }
  f->handle = handle;
  f->recordSize = recordSize;
  f->mode = ModeInOut;
}

void Transfer(BinaryFileRecord* f, void* buffer, std::uint32_t count, std::uint32_t* result, bool write) {
  if (result) *result = 0;
  if (!IsOpen(f)) return;
  // The product is formed in 64 bits: 4,000,000 records of 2,000 bytes give 8,000,000,000 bytes
  // with no overflow.
  std::uint64_t bytes = static_cast<std::uint64_t>(count) * f->recordSize;
  if (bytes == 0) return;
  std::uint64_t done = 0;
  std::uint32_t rc = write ? WriteFully(f->handle, buffer, bytes, &done) : ReadFully(f->handle, buffer, bytes, &done);
  Stored(rc);
  // With a result pointer, a short transfer is reported in whole records, e.g. 1,500 bytes of
  // 512-byte records gives 2; without one, a short transfer that had no platform error becomes
  // IoShortRead or IoShortWrite.
  if (result) {
    *result = static_cast<std::uint32_t>(done / f->recordSize);
  } else if (!rc && done < bytes) {
    SetIoError(write ? IoShortWrite : IoShortRead);
  }
}

// Current position and size in bytes; the position is restored.
bool PositionAndSize(BinaryFileRecord* f, std::int64_t* position, std::int64_t* size) {
  if (!IsOpen(f)) return false;
  // A seek of 0 from the current position reads the position; finding the size seeks to the end
  // and then back, so the caller's position is unchanged.
  if (Stored(P::DosSetFilePtrL(f->handle, 0, P::FILE_CURRENT, position))) return false;
  if (!size) return true;
  if (Stored(P::DosSetFilePtrL(f->handle, 0, P::FILE_END, size))) return false;
  return !Stored(P::DosSetFilePtrL(f->handle, *position, P::FILE_BEGIN, nullptr));
}

// A byte count in records, or false (error 25) when it does not fit.
bool InRecords(const BinaryFileRecord* f, std::int64_t bytes, std::uint32_t* records) {
  std::uint64_t v = static_cast<std::uint64_t>(bytes);
  // A record size of 0 or 1 leaves the count in bytes; a 5 GiB file counted in bytes does not fit
  // 32 bits and fails.
  if (f->recordSize > 1) v /= f->recordSize;
  if (v > std::numeric_limits<std::uint32_t>::max()) {
    SetIoError(static_cast<std::int32_t>(P::ERROR_SEEK));
    return false;
  }
  *records = static_cast<std::uint32_t>(v);
  return true;
}

}  // namespace

void RecordFileAssign(BinaryFileRecord* f, ConstShortStringPtr name) {
  // The name is a length-prefixed string (length in name[0], characters after it); a null name
  // gives an empty name.
  const char* chars = name ? reinterpret_cast<const char*>(name + 1) : "";
  std::size_t n = name ? name[0] : 0;
  // A NUL inside the string ends the name there.
  if (const void* zero = std::memchr(chars, 0, n)) n = static_cast<std::size_t>(static_cast<const char*>(zero) - chars);
  Prepare(f, chars, n);
}

void RecordFileAssignZ(BinaryFileRecord* f, const char* name) {
  std::size_t n = 0;
  if (name) {
    while (n < sizeof f->name - 1 && name[n]) ++n;
  }
  Prepare(f, name, n);
}

void RecordFileOpenRead(BinaryFileRecord* f, std::uint32_t recordSize) { Open(f, recordSize, false); }
void RecordFileOpenWrite(BinaryFileRecord* f, std::uint32_t recordSize) { Open(f, recordSize, true); }

void RecordFileClose(BinaryFileRecord* f) {
  if (!IsOpen(f)) return;
  // The record is marked closed even when DosClose fails; the failure is still stored.
  std::uint32_t rc = f->handle > 2 ? P::DosClose(f->handle) : P::NO_ERROR;
  f->mode = ModeClosed;
  Stored(rc);
}

void RecordFileRead(BinaryFileRecord* f, void* destination) {
  Transfer(f, destination, 1, nullptr, false);
}

void RecordFileWrite(BinaryFileRecord* f, const void* source) {
  Transfer(f, const_cast<void*>(source), 1, nullptr, true);
}

void RecordFileBlockRead(BinaryFileRecord* f, void* buffer, std::uint32_t count, std::uint32_t* result) {
  Transfer(f, buffer, count, result, false);
}

void RecordFileBlockWrite(BinaryFileRecord* f, const void* buffer, std::uint32_t count, std::uint32_t* result) {
  Transfer(f, const_cast<void*>(buffer), count, result, true);
}

void RecordFileSeek(BinaryFileRecord* f, std::uint32_t record) {
  if (!IsOpen(f)) return;
  // For example, record 4,000,000,000 of 4-byte records is offset 16,000,000,000, computed in 64
  // bits.
  std::int64_t offset = static_cast<std::int64_t>(record) * f->recordSize;
  Stored(P::DosSetFilePtrL(f->handle, offset, P::FILE_BEGIN, nullptr));
}

std::uint32_t RecordFilePosition(BinaryFileRecord* f) {
  std::int64_t position = 0;
  std::uint32_t records = 0;
  if (!PositionAndSize(f, &position, nullptr) || !InRecords(f, position, &records)) return 0;
  return records;
}

std::uint32_t RecordFileSize(BinaryFileRecord* f) {
  std::int64_t position = 0, size = 0;
  std::uint32_t records = 0;
  if (!PositionAndSize(f, &position, &size) || !InRecords(f, size, &records)) return 0;
  return records;
}

bool RecordFileAtEnd(BinaryFileRecord* f) {
  std::int64_t position = 0, size = 0;
  std::uint32_t at = 0, end = 0;
  // Both values are compared in whole records: with a 1,030-byte file of 512-byte records,
  // position 1,024 gives at 2 and end 2, so the result is true.
  if (!PositionAndSize(f, &position, &size) || !InRecords(f, position, &at) || !InRecords(f, size, &end)) {
    return false;
  }
  return at == end;
}

void RecordFileTruncate(BinaryFileRecord* f) {
  std::int64_t position = 0;
  if (!PositionAndSize(f, &position, nullptr)) return;
  // Sets the file size to the current position, dropping everything after it.
  Stored(P::DosSetFileSizeL(f->handle, position));
}

TAVRIL_EXPORT(2355, "RecordFileAssign", Routine, &RecordFileAssign);
TAVRIL_EXPORT(2224, "RecordFileAssignZ", Routine, &RecordFileAssignZ);
TAVRIL_EXPORT(2353, "RecordFileOpenRead", Routine, &RecordFileOpenRead);
TAVRIL_EXPORT(2240, "RecordFileOpenWrite", Routine, &RecordFileOpenWrite);
TAVRIL_EXPORT(2312, "RecordFileClose", Routine, &RecordFileClose);
TAVRIL_EXPORT(2230, "RecordFileRead", Routine, &RecordFileRead);
TAVRIL_EXPORT(2152, "RecordFileWrite", Routine, &RecordFileWrite);
TAVRIL_EXPORT(2267, "RecordFileBlockRead", Routine, &RecordFileBlockRead);
TAVRIL_EXPORT(2200, "RecordFileBlockWrite", Routine, &RecordFileBlockWrite);
TAVRIL_EXPORT(2273, "RecordFileSeek", Routine, &RecordFileSeek);
TAVRIL_EXPORT(2306, "RecordFilePosition", Routine, &RecordFilePosition);
TAVRIL_EXPORT(2329, "RecordFileSize", Routine, &RecordFileSize);
TAVRIL_EXPORT(2340, "RecordFileAtEnd", Routine, &RecordFileAtEnd);
TAVRIL_EXPORT(2156, "RecordFileTruncate", Routine, &RecordFileTruncate);

}  // namespace System
