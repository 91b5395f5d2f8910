// What the library sees of a directory entry: attributes, FAT date and time
// words, size.
#pragma once
#include <cstdint>

#include "runtime/platform/os2_errors.h"

namespace System::Platform {

// Standard information of an entry (information level 1).
struct FileStatus {
  std::uint16_t creationDate, creationTime;
  std::uint16_t lastAccessDate, lastAccessTime;
  std::uint16_t lastWriteDate, lastWriteTime;
  std::uint32_t size;           // bytes, at most 0x7FFFFFFF
  std::uint32_t allocatedSize;  // bytes the entry occupies, at most 0x7FFFFFFF
  std::uint32_t attributes;     // FILE_READONLY, FILE_HIDDEN, FILE_DIRECTORY, FILE_ARCHIVED
};

// FAT date and time words of a moment given in seconds since 1970 UTC, in
// local time: date = (year - 1980) << 9 | month << 5 | day, time = hours
// << 11 | minutes << 5 | seconds / 2. Moments before 1980-01-01 give
// 1980-01-01 00:00:00, after 2107-12-31 23:59:58 that moment.
void FatStampOf(std::int64_t utcSeconds, std::uint16_t* date, std::uint16_t* time);

// Information of the host entry at hostPath whose name (last component) is
// name: a directory has 0x10, a name starting with '.' (other than "." and
// "..") hidden 0x02, an entry without the owner's write permission read-only
// 0x01, every other entry that is not a directory archive 0x20. Symbolic
// links describe their target; a dangling one describes itself.
ApiRet HostFileStatus(const char* hostPath, const char* name, FileStatus* status);

// Information of a library name (DosQueryPathInfo, level 1).
ApiRet DosQueryPathInfo(const char* name, FileStatus* status);

// Information of an open handle (DosQueryFileInfo, level 1).
ApiRet DosQueryFileInfo(std::uint32_t handle, FileStatus* status);

}  // namespace System::Platform
