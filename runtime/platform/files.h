// File handles: open with OS/2 actions and modes, read, write, seek, size,
// close, handle type.
#pragma once
#include <cstdint>

#include "runtime/platform/os2_errors.h"

namespace System::Platform {

using FileHandle = std::uint32_t;

// Open flags: what to do when the file exists (low nibble) and when it
// does not (high nibble).
enum : std::uint32_t {
  OPEN_ACTION_FAIL_IF_EXISTS = 0x0000,
  OPEN_ACTION_OPEN_IF_EXISTS = 0x0001,
  OPEN_ACTION_REPLACE_IF_EXISTS = 0x0002,
  OPEN_ACTION_FAIL_IF_NEW = 0x0000,
  OPEN_ACTION_CREATE_IF_NEW = 0x0010,
};

// Open mode word.
enum : std::uint32_t {
  OPEN_ACCESS_READONLY = 0x0000,
  OPEN_ACCESS_WRITEONLY = 0x0001,
  OPEN_ACCESS_READWRITE = 0x0002,
  OPEN_SHARE_DENYREADWRITE = 0x0010,
  OPEN_SHARE_DENYWRITE = 0x0020,
  OPEN_SHARE_DENYREAD = 0x0030,
  OPEN_SHARE_DENYNONE = 0x0040,
  OPEN_FLAGS_NOINHERIT = 0x0080,
  OPEN_FLAGS_FAIL_ON_ERROR = 0x2000,
  OPEN_FLAGS_WRITE_THROUGH = 0x4000,
  OPEN_FLAGS_DASD = 0x8000,
};

// Actions reported by DosOpen.
enum : std::uint32_t { FILE_EXISTED = 1, FILE_CREATED = 2, FILE_TRUNCATED = 3 };

// File attributes.
enum : std::uint32_t {
  FILE_NORMAL = 0x00,
  FILE_READONLY = 0x01,
  FILE_HIDDEN = 0x02,
  FILE_SYSTEM = 0x04,
  FILE_DIRECTORY = 0x10,
  FILE_ARCHIVED = 0x20,
};

// Opens or creates `name` (a library name, see path_resolution.h; a bare
// CON, NUL, PRN or LPT1-LPT3 is a device). Letter case: an existing entry
// matched without regard to case is opened or replaced, a new one gets the
// case given. The sharing bits are checked for validity and otherwise
// ignored: the host has no mandatory sharing. `size` is the initial size of a created or
// replaced file. A missing file without "create if new" is
// ERROR_OPEN_FAILED, an existing one with "fail if exists" too.
ApiRet DosOpen(const char* name, FileHandle* handle, std::uint32_t* action, std::uint32_t size,
               std::uint32_t attribute, std::uint32_t openFlags, std::uint32_t openMode);

// Reads up to `count` bytes; *actual < count at the end of the file.
ApiRet DosRead(FileHandle handle, void* buffer, std::uint32_t count, std::uint32_t* actual);

// Writes all `count` bytes (partial writes are continued); *actual is what
// was written when an error stops it.
ApiRet DosWrite(FileHandle handle, const void* buffer, std::uint32_t count, std::uint32_t* actual);

enum : std::uint32_t { FILE_BEGIN = 0, FILE_CURRENT = 1, FILE_END = 2 };
// Moves the file pointer. ERROR_NEGATIVE_SEEK before the start,
// ERROR_SEEK_ON_DEVICE for pipes and devices, ERROR_SEEK beyond 4 GiB.
ApiRet DosSetFilePtr(FileHandle handle, std::int32_t offset, std::uint32_t method, std::uint32_t* position);

// The same with 64-bit positions; offsets are relative to the method's base.
ApiRet DosSetFilePtrL(FileHandle handle, std::int64_t offset, std::uint32_t method, std::int64_t* position);

ApiRet DosSetFileSize(FileHandle handle, std::uint32_t size);
ApiRet DosSetFileSizeL(FileHandle handle, std::int64_t size);
ApiRet DosClose(FileHandle handle);
// Writes the file's data through to the device.
ApiRet DosResetBuffer(FileHandle handle);

enum : std::uint32_t { HANDTYPE_FILE = 0, HANDTYPE_DEVICE = 1, HANDTYPE_PIPE = 2 };
// Device attribute bits for HANDTYPE_DEVICE.
enum : std::uint32_t { DEVATTR_STDIN = 0x0001, DEVATTR_STDOUT = 0x0002, DEVATTR_NUL = 0x0004 };
ApiRet DosQueryHType(FileHandle handle, std::uint32_t* type, std::uint32_t* attribute);

}  // namespace System::Platform
