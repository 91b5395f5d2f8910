// From a library name ("C:\WORK\NOTES.TXT", "..\X", "D:REL", CP437) to the
// host path it stands for.
//
// Both '\' and '/' separate components; "." is dropped, ".." goes up but
// never above the drive's root; trailing dots of a component are dropped
// ("NOTES." is "NOTES"). Each component is matched against the host
// directory: an exact match first, else the first ASCII case-insensitive
// match in byte order, so upper-cased names open lower-case files. A
// component that does not exist keeps the case given, which is the case a
// new entry gets. Names become UTF-8 on the host.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/platform/drive_table.h"
#include "runtime/platform/os2_errors.h"

namespace System::Platform {

struct ResolvedPath {
  char host[kMaxHostPath];   // absolute host path (UTF-8)
  char dos[kMaxDosName + 1]; // "X:\A\B" with the host's case where entries exist (CP437)
  std::size_t leaf;          // offset in host of the last component (after its '/')
  std::uint32_t drive;       // 1 = A
  bool isRoot;               // names the drive's root
  bool parentExists;         // every directory on the way exists
  bool exists;               // the entry itself exists (a dangling link counts)
  bool isDirectory;          // exists and is (or links to) a directory
};

// Resolves name. ERROR_INVALID_NAME for an empty name or one holding
// control characters, wildcards or '<', '>', '|', '"', or ':' elsewhere
// than after the drive letter; ERROR_INVALID_DRIVE for an unmapped drive;
// ERROR_PATH_NOT_FOUND for a network name ("\\SERVER\SHARE");
// ERROR_FILENAME_EXCED_RANGE when the full name exceeds 259 characters or
// the host path its room. A missing entry is no error: see parentExists and
// exists.
ApiRet ResolvePath(const char* name, ResolvedPath* out);

// True for 'A'..'Z' and 'a'..'z' differing only in case, and equal bytes.
bool SameIgnoringAsciiCase(const char* a, std::size_t na, const char* b, std::size_t nb);

}  // namespace System::Platform
