// OS/2 error numbers returned by the platform services (0 = success).
#pragma once
#include <cstdint>

namespace System::Platform {

using ApiRet = std::uint32_t;

enum : ApiRet {
  NO_ERROR = 0,
  ERROR_INVALID_FUNCTION = 1,
  ERROR_FILE_NOT_FOUND = 2,
  ERROR_PATH_NOT_FOUND = 3,
  ERROR_TOO_MANY_OPEN_FILES = 4,
  ERROR_ACCESS_DENIED = 5,
  ERROR_INVALID_HANDLE = 6,
  ERROR_NOT_ENOUGH_MEMORY = 8,
  ERROR_INVALID_ACCESS = 12,
  ERROR_INVALID_DRIVE = 15,
  ERROR_CURRENT_DIRECTORY = 16,
  ERROR_NOT_SAME_DEVICE = 17,
  ERROR_NO_MORE_FILES = 18,
  ERROR_WRITE_PROTECT = 19,
  ERROR_NOT_READY = 21,
  ERROR_SEEK = 25,
  ERROR_WRITE_FAULT = 29,
  ERROR_READ_FAULT = 30,
  ERROR_GEN_FAILURE = 31,
  ERROR_SHARING_VIOLATION = 32,
  ERROR_LOCK_VIOLATION = 33,
  ERROR_HANDLE_EOF = 38,
  ERROR_NOT_SUPPORTED = 50,
  ERROR_FILE_EXISTS = 80,
  ERROR_CANNOT_MAKE = 82,
  ERROR_INVALID_PARAMETER = 87,
  ERROR_INTERRUPT = 95,
  ERROR_BROKEN_PIPE = 109,
  ERROR_OPEN_FAILED = 110,
  ERROR_BUFFER_OVERFLOW = 111,
  ERROR_DISK_FULL = 112,
  ERROR_INVALID_NAME = 123,
  ERROR_INVALID_LEVEL = 124,
  ERROR_NEGATIVE_SEEK = 131,
  ERROR_SEEK_ON_DEVICE = 132,
  ERROR_DIR_NOT_EMPTY = 145,
  ERROR_BUSY = 170,
  ERROR_ALREADY_EXISTS = 183,
  ERROR_FILENAME_EXCED_RANGE = 206,
  ERROR_PIPE_BUSY = 231,
  ERROR_INVALID_SEGMENT_NUMBER = 180,
  ERROR_INVALID_THREADID = 309,
  ERROR_INVALID_ADDRESS = 487,
  ERROR_TIMEOUT = 640,
  ERROR_DUPLICATE_NAME = 52,
};

// What the failing call was doing: the same errno means different OS/2
// errors for different services.
enum class ErrnoContext {
  General,
  OpenExisting,    // DosOpen without "create if new": a missing file is 110
  CreateDirectory, // DosCreateDir: an existing entry is 5
  DirectoryWalk,   // a missing component is 3
};

// The one table from Linux errno values to OS/2 error numbers.
ApiRet ErrnoToOs2(int err, ErrnoContext context = ErrnoContext::General);

// The errno value of the calling thread, mapped.
ApiRet LastErrorToOs2(ErrnoContext context = ErrnoContext::General);

}  // namespace System::Platform
