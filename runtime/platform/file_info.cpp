/*
 * Builds level-1 FileStatus records from host stat data. DosQueryPathInfo resolves a library name
 * and passes the host path and leaf name to HostFileStatus, while DosQueryFileInfo calls fstat on
 * the handle. Both fill the record through StatusOf, which converts the times with FatStampOf and
 * derives the attributes from the mode bits and the name. FatStampOf shifts UTC seconds into local
 * time before packing them into FAT date and time words.
 */
#include "runtime/platform/file_info.h"

#include <sys/stat.h>

#include <cstring>

#include "runtime/platform/files.h"
#include "runtime/platform/path_resolution.h"
#include "runtime/platform/time.h"

namespace System::Platform {
namespace {

// Negative values become 0 and anything past 0x7FFFFFFF is capped there, so a 5 GiB file reports
// 0x7FFFFFFF.
std::uint32_t Clamp31(std::int64_t v) {
  if (v < 0) return 0;
  return v > 0x7FFFFFFF ? 0x7FFFFFFFu : static_cast<std::uint32_t>(v);
}

void StatusOf(const struct stat& st, const char* name, FileStatus* status) {
  FatStampOf(st.st_mtim.tv_sec, &status->lastWriteDate, &status->lastWriteTime);
  FatStampOf(st.st_atim.tv_sec, &status->lastAccessDate, &status->lastAccessTime);
  // The host keeps no creation time the library could rely on.
  status->creationDate = status->lastWriteDate;
  status->creationTime = status->lastWriteTime;
  bool directory = S_ISDIR(st.st_mode);
  status->size = directory ? 0 : Clamp31(st.st_size);
  // st_blocks is taken as 512-byte units, so 8 blocks give 4096; the product is formed in 64 bits
  // before clamping.
  status->allocatedSize = directory ? 0 : Clamp31(static_cast<std::int64_t>(st.st_blocks) * 512);
  std::uint32_t attr = directory ? FILE_DIRECTORY : FILE_ARCHIVED;
  if (!(st.st_mode & S_IWUSR)) attr |= FILE_READONLY;
  // With a null name (an open handle or a root) the entry is never marked hidden.
  if (name && name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) {
    attr |= FILE_HIDDEN;
  }
  status->attributes = attr;
}

}  // namespace

void FatStampOf(std::int64_t utcSeconds, std::uint16_t* date, std::uint16_t* time) {
  std::int64_t local = utcSeconds + Clock().LocalOffsetSeconds(utcSeconds);
  // Floor division, so that moments before midnight land on the previous day: local = -1 gives
  // days = -1 and secs = 86399.
  std::int64_t days = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
  std::int64_t secs = local - days * 86400;
  std::int64_t year;
  unsigned month, day;
  CivilFromDays(days, &year, &month, &day);
  // Years outside the 7-bit field clamp to its ends; the low end packs month 1, day 1.
  if (year < 1980) {
    *date = (1 << 5) | 1;
    *time = 0;
    return;
  }
  if (year > 2107) {
    *date = static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31);
    *time = static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29);
    return;
  }
  *date = static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
  *time = static_cast<std::uint16_t>(((secs / 3600) << 11) | (((secs / 60) % 60) << 5) | ((secs % 60) / 2));
}

ApiRet HostFileStatus(const char* hostPath, const char* name, FileStatus* status) {
  if (!hostPath || !status) return ERROR_INVALID_PARAMETER;
  struct stat st {};
  // stat follows symbolic links; if that fails, as for a dangling link, lstat describes the link
  // itself, and errno is mapped only when both fail.
  if (stat(hostPath, &st) != 0 && lstat(hostPath, &st) != 0) {
    return LastErrorToOs2(ErrnoContext::DirectoryWalk);
  }
  StatusOf(st, name, status);
  return NO_ERROR;
}

ApiRet DosQueryPathInfo(const char* name, FileStatus* status) {
  if (!status) return ERROR_INVALID_PARAMETER;
  ResolvedPath path;
  if (ApiRet rc = ResolvePath(name, &path)) return rc;
  if (!path.parentExists) return ERROR_PATH_NOT_FOUND;
  if (!path.exists) return ERROR_FILE_NOT_FOUND;
  // path.leaf is the offset of the last component inside path.host; a root passes no name at all.
  return HostFileStatus(path.host, path.isRoot ? nullptr : path.host + path.leaf, status);
}

ApiRet DosQueryFileInfo(std::uint32_t handle, FileStatus* status) {
  if (!status) return ERROR_INVALID_PARAMETER;
  struct stat st {};
  if (fstat(static_cast<int>(handle), &st) != 0) return LastErrorToOs2();
  StatusOf(st, nullptr, status);
  return NO_ERROR;
}

}  // namespace System::Platform
