/*
 * Deletes files, renames entries, and creates and removes directories by library name. Each entry
 * point first resolves the name with ResolvePath. It then turns the resolved flags (parent exists,
 * exists, is a directory, is a root) into error codes, in an order chosen so the most specific
 * error wins, before making the host system call. Renames never replace an existing target.
 * renameat2 with RENAME_NOREPLACE is tried first; if the file system rejects that flag, files are
 * linked then unlinked, and directories are checked and then renamed.
 */
#include "runtime/platform/directory_entries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "runtime/platform/codepage.h"
#include "runtime/platform/path_resolution.h"

namespace System::Platform {
namespace {

// Both backslash and slash separate components.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The last component of name as written (trailing dots dropped), in host
// form; false when it is empty, "." or "..".
bool GivenLeaf(const char* name, char* out, std::size_t cap) {
  // Scans back from the end to the last separator, never into an "X:" drive prefix, so "C:NAME"
  // yields "NAME" and "C:\DIR\Name.." yields "Name".
  std::size_t n = std::strlen(name);
  std::size_t start = n >= 2 && name[1] == ':' ? 2 : 0;
  std::size_t cut = n;
  while (cut > start && !IsSeparator(name[cut - 1])) --cut;
  const char* leaf = name + cut;
  std::size_t len = n - cut;
  if ((len == 1 && leaf[0] == '.') || (len == 2 && leaf[0] == '.' && leaf[1] == '.')) return false;
  while (len > 0 && leaf[len - 1] == '.') --len;
  if (len == 0) return false;
  // The result is UTF-8 and counts only if it fits in out together with its terminator.
  return Cp437ToUtf8(leaf, len, out, cap) < cap;
}

ApiRet RenameNoReplace(const char* from, const char* to, bool directory) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return NO_ERROR;
  // EINVAL or ENOSYS means the no-replace rename itself is unsupported, so the fallback below
  // runs; any other error is final, and EEXIST means the target exists.
  if (errno != EINVAL && errno != ENOSYS) {
    return errno == EEXIST ? ERROR_ACCESS_DENIED : LastErrorToOs2(ErrnoContext::DirectoryWalk);
  }
  // The file system cannot rename without replacing. A file is linked
  // under the new name (which fails when it exists) and unlinked under the
  // old; a directory is renamed after checking that the target is free.
  if (!directory) {
    // link refuses an existing target, which gives files the same no-replace rule.
    if (link(from, to) != 0) return errno == EEXIST ? ERROR_ACCESS_DENIED : LastErrorToOs2();
    if (unlink(from) != 0) {
      ApiRet rc = LastErrorToOs2();
      // Removing the new link again keeps the file from being left under both names.
      unlink(to);
      return rc;
    }
    return NO_ERROR;
  }
  struct stat st {};
  // lstat sees the target entry itself, so even a symbolic link already there blocks the rename.
  if (lstat(to, &st) == 0) return ERROR_ACCESS_DENIED;
  if (rename(from, to) != 0) return LastErrorToOs2(ErrnoContext::DirectoryWalk);
  return NO_ERROR;
}

}  // namespace

ApiRet DosDelete(const char* name) {
  ResolvedPath path;
  if (ApiRet rc = ResolvePath(name, &path)) return rc;
  if (!path.parentExists) return ERROR_PATH_NOT_FOUND;
  if (!path.exists) return ERROR_FILE_NOT_FOUND;
  if (path.isDirectory) return ERROR_ACCESS_DENIED;
  struct stat st {};
  // A regular file without the owner write bit is treated as read-only; lstat checks a symbolic
  // link itself, not what it points to.
  if (lstat(path.host, &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) return ERROR_ACCESS_DENIED;
  if (unlink(path.host) != 0) return LastErrorToOs2();
  return NO_ERROR;
}

ApiRet DosMove(const char* oldName, const char* newName) {
  ResolvedPath from, to;
  if (ApiRet rc = ResolvePath(oldName, &from)) return rc;
  if (ApiRet rc = ResolvePath(newName, &to)) return rc;
  if (!from.parentExists) return ERROR_PATH_NOT_FOUND;
  if (!from.exists) return ERROR_FILE_NOT_FOUND;
  if (from.isRoot) return ERROR_ACCESS_DENIED;
  if (from.drive != to.drive) return ERROR_NOT_SAME_DEVICE;
  if (!to.parentExists) return ERROR_PATH_NOT_FOUND;
  // An existing target is accepted only when it is the source entry itself. That means the same
  // device and inode, the same leaf offset, and an identical host path up to the leaf, which is
  // what a rename that changes only letter case produces.
  if (to.exists) {
    struct stat a {}, b {};
    bool same = lstat(from.host, &a) == 0 && lstat(to.host, &b) == 0 && a.st_dev == b.st_dev &&
                a.st_ino == b.st_ino && from.leaf == to.leaf &&
                std::strncmp(from.host, to.host, from.leaf) == 0;
    if (!same) return ERROR_ACCESS_DENIED;
    // The target is the entry itself, found regardless of case: give it the
    // case written in the new name.
    char leaf[kMaxHostPath];
    if (!GivenLeaf(newName, leaf, sizeof leaf)) return ERROR_ACCESS_DENIED;
    // The host name is already spelled exactly as asked, so nothing is renamed.
    if (std::strcmp(leaf, from.host + from.leaf) == 0) return NO_ERROR;
    std::size_t n = std::strlen(leaf);
    // The leaf written in the new name may be longer than the one resolved, so the host buffer is
    // checked for room first.
    if (to.leaf + n >= sizeof to.host) return ERROR_FILENAME_EXCED_RANGE;
    std::memcpy(to.host + to.leaf, leaf, n + 1);
  }
  return RenameNoReplace(from.host, to.host, from.isDirectory);
}

ApiRet DosCreateDir(const char* name) {
  ResolvedPath path;
  if (ApiRet rc = ResolvePath(name, &path)) return rc;
  if (!path.parentExists) return ERROR_PATH_NOT_FOUND;
  if (path.exists) return ERROR_ACCESS_DENIED;
  // The mode is reduced by the process umask, as usual for mkdir.
  if (mkdir(path.host, 0777) != 0) return LastErrorToOs2(ErrnoContext::CreateDirectory);
  return NO_ERROR;
}

ApiRet DosDeleteDir(const char* name) {
  ResolvedPath path;
  if (ApiRet rc = ResolvePath(name, &path)) return rc;
  // A missing entry and a non-directory both report ERROR_PATH_NOT_FOUND.
  if (!path.exists || !path.isDirectory) return ERROR_PATH_NOT_FOUND;
  if (path.isRoot) return ERROR_ACCESS_DENIED;
  // Checked before rmdir, because the host would let a directory that is a drive's current
  // directory be removed.
  if (IsCurrentDirectoryOfSomeDrive(path.host)) return ERROR_CURRENT_DIRECTORY;
  if (rmdir(path.host) != 0) return LastErrorToOs2(ErrnoContext::DirectoryWalk);
  return NO_ERROR;
}

}  // namespace System::Platform
