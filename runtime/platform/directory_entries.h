// Deleting and renaming entries, creating and removing directories, by
// library name (see path_resolution.h for how names reach the host).
#pragma once

#include "runtime/platform/os2_errors.h"

namespace System::Platform {

// Deletes a file. ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND when it or a
// directory on the way is missing; ERROR_ACCESS_DENIED for a directory or a
// read-only file (no owner write permission).
ApiRet DosDelete(const char* name);

// Renames or moves an entry within a drive. An existing target is never
// replaced (ERROR_ACCESS_DENIED), except that a name differing only in
// letter case renames the entry itself to the new case.
// ERROR_NOT_SAME_DEVICE across drives or host file systems.
ApiRet DosMove(const char* oldName, const char* newName);

// Creates a directory with the case given. ERROR_ACCESS_DENIED when the
// entry exists, ERROR_PATH_NOT_FOUND when its parent is missing.
ApiRet DosCreateDir(const char* name);

// Removes an empty directory. ERROR_PATH_NOT_FOUND when it is missing or
// not a directory, ERROR_ACCESS_DENIED when it is not empty or a drive
// root, ERROR_CURRENT_DIRECTORY when it is the current directory of a
// drive.
ApiRet DosDeleteDir(const char* name);

}  // namespace System::Platform
