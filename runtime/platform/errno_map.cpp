/*
 * Turns a host errno value into the platform's error code, with an ErrnoContext choosing between
 * codes that one errno can mean in different operations. LastErrorToOs2 applies the same mapping
 * to the calling thread's errno.
 */
#include <cerrno>

#include "runtime/platform/os2_errors.h"

namespace System::Platform {

ApiRet ErrnoToOs2(int err, ErrnoContext context) {
  switch (err) {
    case 0: return NO_ERROR;
    // A missing name is reported as an open failure, a missing directory or a missing file
    // depending on which operation asked.
    case ENOENT:
      if (context == ErrnoContext::OpenExisting) return ERROR_OPEN_FAILED;
      if (context == ErrnoContext::DirectoryWalk) return ERROR_PATH_NOT_FOUND;
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY: return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EEXIST:
      // Creating a directory that already exists is reported as access denied, not as an existing
      // file.
      return context == ErrnoContext::CreateDirectory ? ERROR_ACCESS_DENIED : ERROR_FILE_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case ESPIPE: return ERROR_SEEK_ON_DEVICE;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case EINTR: return ERROR_INTERRUPT;
    case ESRCH: return ERROR_INVALID_THREADID;
    case EFAULT: return ERROR_INVALID_ADDRESS;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case EAGAIN: return ERROR_BUSY;
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    // Any errno not listed here becomes ERROR_GEN_FAILURE.
    default: return ERROR_GEN_FAILURE;
  }
}

ApiRet LastErrorToOs2(ErrnoContext context) { return ErrnoToOs2(errno, context); }

}  // namespace System::Platform
