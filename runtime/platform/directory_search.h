// Directory searches (find first, next, close) with the rules of the
// library's file system: wildcards in the last component only, matched
// without regard to ASCII case; "." and ".." first; attribute filtering.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/platform/file_info.h"
#include "runtime/platform/os2_errors.h"

namespace System::Platform {

using SearchHandle = std::uint32_t;
inline constexpr SearchHandle kNoSearch = 0xFFFFFFFFu;  // request for a new handle

// One found entry (standard information level).
struct FileFindBuffer {
  std::uint32_t nextEntryOffset;  // always 0: one entry per call
  FileStatus status;
  std::uint8_t nameLength;
  char name[256];                 // CP437, zero-terminated
};

// True when name matches pattern: '*' any run of characters (dots
// included), '?' exactly one character, letters in either case. A pattern
// ending in ".*" also matches names without a dot ("*.*" matches
// "MAKEFILE"); a pattern ending in a '.' matches only names without a dot.
bool MatchesWildcard(const char* pattern, const char* name);

// Starts a search for searchName ("C:\DIR\*.TXT", CP437) and returns its first
// entry. Entries come in ASCII case-insensitive name order with "." and
// ".." first (not at a drive root). An entry whose attributes include
// hidden 0x02, system 0x04 or directory 0x10 is found only when attribute
// has that bit too; bits in the second byte must all be present. Host
// names the library cannot express (not CP437, or holding '\', ':',
// wildcards, '<', '>', '|', '"' or control characters) are never found.
// *handle receives a new search handle on success. ERROR_PATH_NOT_FOUND
// for a missing directory or wildcards before the last component,
// ERROR_NO_MORE_FILES when nothing matches (no handle is kept then).
ApiRet DosFindFirst(const char* searchName, SearchHandle* handle, std::uint32_t attribute, FileFindBuffer* result);

// The next entry; ERROR_NO_MORE_FILES at the end, ERROR_INVALID_HANDLE for
// a handle that is not open.
ApiRet DosFindNext(SearchHandle handle, FileFindBuffer* result);

// Ends a search; ERROR_INVALID_HANDLE when the handle is not open.
ApiRet DosFindClose(SearchHandle handle);

}  // namespace System::Platform
