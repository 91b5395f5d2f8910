/*
 * Maps OS/2-style file calls onto POSIX descriptors, with a FileHandle being the host descriptor
 * number itself. DosOpen validates the action and mode words and sends reserved device names to
 * OpenDevice. Other names go through ResolvePath, followed by a loop that alternates a plain open
 * with an exclusive create, so a file that appears between the two is retried as existing. Read
 * and write failures pass through TransferError, which tells an access mismatch from a closed
 * handle. The 32-bit seek is built on DosSetFilePtrL.
 */
#include "runtime/platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "runtime/platform/path_resolution.h"
#include "runtime/platform/paths.h"

namespace System::Platform {
namespace {

int AccessFlags(std::uint32_t mode) {
  // Only the low three bits choose access; values 3 to 7 give -1, which DosOpen reports as
  // ERROR_INVALID_PARAMETER.
  switch (mode & 7) {
    case OPEN_ACCESS_READONLY: return O_RDONLY;
    case OPEN_ACCESS_WRITEONLY: return O_WRONLY;
    case OPEN_ACCESS_READWRITE: return O_RDWR;
    default: return -1;
  }
}

// Devices ignore the open actions, size and attribute; a successful open always reports
// FILE_EXISTED.
ApiRet OpenDevice(DeviceKind kind, int flags, FileHandle* handle, std::uint32_t* action) {
  const char* path = nullptr;
  switch (kind) {
    case DeviceKind::Null: path = "/dev/null"; break;
    case DeviceKind::Console: path = "/dev/tty"; break;
    case DeviceKind::Printer:
      // Printer output goes where the user says; with no printer set up
      // the device reports "not ready" instead of losing the text.
      path = std::getenv("TAVRIL_PRINTER");
      if (!path || !*path) return ERROR_NOT_READY;
      // The printer path is created if needed and appended to, so successive outputs add to the
      // same file.
      flags |= O_CREAT | O_APPEND;
      break;
    case DeviceKind::None: return ERROR_INVALID_PARAMETER;
  }
  int fd = open(path, flags, 0644);
  if (fd < 0 && kind == DeviceKind::Console) {
    // No controlling terminal: the console is the standard handles.
    fd = dup((flags & O_ACCMODE) == O_RDONLY ? 0 : 1);
    if (fd >= 0 && (flags & O_CLOEXEC)) fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  if (fd < 0) return LastErrorToOs2();
  *handle = static_cast<FileHandle>(fd);
  if (action) *action = FILE_EXISTED;
  return NO_ERROR;
}

// A read or write that the handle's access does not allow fails with EBADF
// on the host; the library reports that as access denied, and only a
// handle that is not open as invalid.
ApiRet TransferError(int fd) {
  // F_GETFL succeeds on any open descriptor, so EBADF on an open one means the transfer direction
  // was not allowed.
  if (errno == EBADF && fcntl(fd, F_GETFL) != -1) return ERROR_ACCESS_DENIED;
  return LastErrorToOs2();
}

}  // namespace

ApiRet DosOpen(const char* name, FileHandle* handle, std::uint32_t* action, std::uint32_t size,
               std::uint32_t attribute, std::uint32_t openFlags, std::uint32_t openMode) {
  if (!name || !handle) return ERROR_INVALID_PARAMETER;
  int access = AccessFlags(openMode);
  // For example, openFlags 0x12 gives ifExists 2 (replace) and ifNew 1 (create).
  std::uint32_t ifExists = openFlags & 0x0F, ifNew = (openFlags >> 4) & 0x0F;
  // Rejects unknown action codes, bits above the low byte, direct disk access and share values
  // above DENYNONE; a share field of 0 passes.
  if (access < 0 || ifExists > 2 || ifNew > 1 || (openFlags & ~0xFFu) || (openMode & OPEN_FLAGS_DASD) ||
      (openMode & 0x70) > OPEN_SHARE_DENYNONE) {
    return ERROR_INVALID_PARAMETER;
  }
  // O_NOCTTY keeps an opened terminal from becoming the process's controlling terminal.
  int flags = access | O_NOCTTY;
  if (openMode & OPEN_FLAGS_NOINHERIT) flags |= O_CLOEXEC;
  if (openMode & OPEN_FLAGS_WRITE_THROUGH) flags |= O_DSYNC;

  DeviceKind device = DeviceOfName(name);
  if (device != DeviceKind::None) return OpenDevice(device, flags, handle, action);

  ResolvedPath path;
  ApiRet rc = ResolvePath(name, &path);
  if (rc) return rc;
  if (!path.parentExists) return ERROR_PATH_NOT_FOUND;
  // Directories cannot be opened as files; this is checked again after opening because the entry
  // can change in between.
  if (path.exists && path.isDirectory) return ERROR_ACCESS_DENIED;
  const char* host = path.host;
  // A created file gets 0444 when the read-only attribute is requested; the process umask still
  // applies to either mode.
  mode_t perms = (attribute & FILE_READONLY) ? 0444 : 0666;

  // Up to eight rounds of open-then-create; if each round loses a race with another creator, the
  // call ends with ERROR_SHARING_VIOLATION.
  for (int attempt = 0; attempt < 8; ++attempt) {
    // No O_CREAT here, so this succeeds only on an existing entry, and the ifExists action decides
    // what follows.
    int fd = open(host, flags);
    if (fd >= 0) {
      struct stat st {};
      if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        return ERROR_ACCESS_DENIED;
      }
      if (ifExists == 0) {
        close(fd);
        return ERROR_OPEN_FAILED;
      }
      std::uint32_t act = FILE_EXISTED;
      // A replaced regular file is cut or extended to exactly size bytes; any other kind is left
      // as it is, but still reports FILE_TRUNCATED.
      if (ifExists == 2) {
        // Replacing a pipe or device opens it as it is.
        if (S_ISREG(st.st_mode) && ftruncate(fd, static_cast<off_t>(size)) != 0) {
          ApiRet e = LastErrorToOs2();
          close(fd);
          return e;
        }
        act = FILE_TRUNCATED;
      }
      *handle = static_cast<FileHandle>(fd);
      if (action) *action = act;
      return NO_ERROR;
    }
    if (errno == EISDIR) return ERROR_ACCESS_DENIED;
    if (errno != ENOENT) return LastErrorToOs2();
    if (ifNew == 0) {
      // The directories exist (checked above): the file is missing.
      return ERROR_OPEN_FAILED;
    }
    // O_EXCL makes the create fail with EEXIST if the file appeared after the first open, instead
    // of silently opening it.
    fd = open(host, flags | O_CREAT | O_EXCL, perms);
    if (fd >= 0) {
      if (size && ftruncate(fd, static_cast<off_t>(size)) != 0) {
        ApiRet e = LastErrorToOs2();
        close(fd);
        // A new file that cannot get its initial size is removed again, so a failed create leaves
        // no file behind.
        unlink(host);
        return e;
      }
      *handle = static_cast<FileHandle>(fd);
      if (action) *action = FILE_CREATED;
      return NO_ERROR;
    }
    if (errno != EEXIST) return LastErrorToOs2(ErrnoContext::DirectoryWalk);
    // Someone created it between the two opens: try again as existing.
  }
  return ERROR_SHARING_VIOLATION;
}

ApiRet DosRead(FileHandle handle, void* buffer, std::uint32_t count, std::uint32_t* actual) {
  if (actual) *actual = 0;
  // A null buffer is accepted only with a zero count.
  if (!buffer && count) return ERROR_INVALID_PARAMETER;
  for (;;) {
    // A single read, retried only on EINTR; any count, including 0 at end of file, is success.
    ssize_t n = read(static_cast<int>(handle), buffer, count);
    if (n >= 0) {
      if (actual) *actual = static_cast<std::uint32_t>(n);
      return NO_ERROR;
    }
    if (errno != EINTR) return TransferError(static_cast<int>(handle));
  }
}

ApiRet DosWrite(FileHandle handle, const void* buffer, std::uint32_t count, std::uint32_t* actual) {
  if (actual) *actual = 0;
  if (!buffer && count) return ERROR_INVALID_PARAMETER;
  const char* p = static_cast<const char*>(buffer);
  std::uint32_t done = 0;
  // Continues after short writes until all bytes are out; *actual is updated after each piece, so
  // an error still reports what was written.
  while (done < count) {
    ssize_t n = write(static_cast<int>(handle), p + done, count - done);
    if (n > 0) {
      done += static_cast<std::uint32_t>(n);
      if (actual) *actual = done;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A write returning 0 would loop forever, so it is reported as a write fault.
    if (n == 0) return ERROR_WRITE_FAULT;
    return TransferError(static_cast<int>(handle));
  }
  return NO_ERROR;
}

ApiRet DosSetFilePtrL(FileHandle handle, std::int64_t offset, std::uint32_t method, std::int64_t* position) {
  if (method > FILE_END) return ERROR_INVALID_PARAMETER;
  int fd = static_cast<int>(handle);
  struct stat st {};
  if (fstat(fd, &st) != 0) return LastErrorToOs2();
  // Pipes, sockets and character devices have no file position, so they are refused before any
  // lseek.
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode)) return ERROR_SEEK_ON_DEVICE;
  off_t base = 0;
  if (method == FILE_CURRENT) {
    base = lseek(fd, 0, SEEK_CUR);
    if (base < 0) return LastErrorToOs2();
  } else if (method == FILE_END) {
    // FILE_END takes the size from fstat; base plus offset is then applied with one absolute seek.
    base = st.st_size;
  }
  // Guards the addition against off_t overflow; base is never negative, so only positive offsets
  // can overflow, and a negative target is caught below.
  if ((offset > 0 && base > std::numeric_limits<off_t>::max() - offset)) return ERROR_SEEK;
  off_t target = base + offset;
  if (target < 0) return ERROR_NEGATIVE_SEEK;
  if (lseek(fd, target, SEEK_SET) < 0) return LastErrorToOs2();
  if (position) *position = target;
  return NO_ERROR;
}

ApiRet DosSetFilePtr(FileHandle handle, std::int32_t offset, std::uint32_t method, std::uint32_t* position) {
  // Positions beyond 4 GiB do not fit the answer: refuse before moving.
  std::int64_t where = 0;
  // The current position is read first so that it can be restored: for FILE_END the pointer is
  // moved to the end to learn the size and then put back at where.
  if (ApiRet rc = DosSetFilePtrL(handle, 0, FILE_CURRENT, &where)) return rc;
  std::int64_t base = where;
  if (method == FILE_BEGIN) {
    base = 0;
  } else if (method == FILE_END) {
    if (ApiRet rc = DosSetFilePtrL(handle, 0, FILE_END, &base)) return rc;
    DosSetFilePtrL(handle, where, FILE_BEGIN, nullptr);
  } else if (method != FILE_CURRENT) {
    return ERROR_INVALID_PARAMETER;
  }
  std::int64_t target = base + offset;
  if (target < 0) return ERROR_NEGATIVE_SEEK;
  // With a size of 4294967290 and FILE_END offset 10, the target is 4294967300, above 0xFFFFFFFF,
  // so ERROR_SEEK is returned before the pointer moves.
  if (target > static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max())) return ERROR_SEEK;
  if (ApiRet rc = DosSetFilePtrL(handle, target, FILE_BEGIN, nullptr)) return rc;
  if (position) *position = static_cast<std::uint32_t>(target);
  return NO_ERROR;
}

ApiRet DosSetFileSizeL(FileHandle handle, std::int64_t size) {
  // ftruncate both shrinks and extends, so only a negative size is refused.
  if (size < 0) return ERROR_INVALID_PARAMETER;
  if (ftruncate(static_cast<int>(handle), static_cast<off_t>(size)) != 0) return LastErrorToOs2();
  return NO_ERROR;
}

ApiRet DosSetFileSize(FileHandle handle, std::uint32_t size) {
  return DosSetFileSizeL(handle, static_cast<std::int64_t>(size));
}

ApiRet DosClose(FileHandle handle) {
  // EINTR from close is treated as success and the close is not retried.
  if (close(static_cast<int>(handle)) != 0 && errno != EINTR) return LastErrorToOs2();
  return NO_ERROR;
}

ApiRet DosResetBuffer(FileHandle handle) {
  int fd = static_cast<int>(handle);
  struct stat st {};
  if (fstat(fd, &st) != 0) return LastErrorToOs2();
  // Only regular files are synced; pipes and devices succeed without doing anything.
  if (S_ISREG(st.st_mode) && fsync(fd) != 0) return LastErrorToOs2();
  return NO_ERROR;
}

ApiRet DosQueryHType(FileHandle handle, std::uint32_t* type, std::uint32_t* attribute) {
  if (!type || !attribute) return ERROR_INVALID_PARAMETER;
  struct stat st {};
  if (fstat(static_cast<int>(handle), &st) != 0) return LastErrorToOs2();
  *attribute = 0;
  if (S_ISCHR(st.st_mode)) {
    *type = HANDTYPE_DEVICE;
    struct stat nul {};
    // A character device counts as NUL when its device number equals that of /dev/null; a terminal
    // is marked as both standard input and output, and any other character device gets no
    // attribute bits.
    if (stat("/dev/null", &nul) == 0 && nul.st_rdev == st.st_rdev) {
      *attribute = DEVATTR_NUL;
    } else if (isatty(static_cast<int>(handle))) {
      *attribute = DEVATTR_STDIN | DEVATTR_STDOUT;
    }
  } else if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
    *type = HANDTYPE_PIPE;
  } else {
    *type = HANDTYPE_FILE;
  }
  return NO_ERROR;
}

}  // namespace System::Platform
