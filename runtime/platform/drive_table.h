// Drive letters of the library's names ("C:\DIR\FILE") and the host
// directories they stand for, the current drive and a current directory
// per drive.
//
// C: is the host root "/" and the current drive unless told otherwise. The
// environment variable TAVRIL_DRIVES ("C=/;D=/mnt/data") and MapDrive map
// more letters. Each drive keeps its current directory in the library's
// form (CP437, components separated by '\', no leading '\'); the process
// working directory follows the current drive's, so child processes start
// there.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/platform/os2_errors.h"

namespace System::Platform {

// Longest full name the library handles ("X:\" included), without the
// terminating 0.
inline constexpr std::size_t kMaxDosName = 259;
// Room for a host path, terminator included.
inline constexpr std::size_t kMaxHostPath = 4096;

// Maps a drive letter ('A'..'Z', any case) to an absolute host directory,
// or unmaps it when hostRoot is nullptr or empty. The drive's current
// directory becomes its root. ERROR_INVALID_DRIVE for a bad letter,
// ERROR_PATH_NOT_FOUND when hostRoot is not an absolute path of an existing
// directory, ERROR_CURRENT_DIRECTORY when unmapping the current drive.
ApiRet MapDrive(char letter, const char* hostRoot);

// Applies a drive list "C=/;D=/mnt/data" (entries separated by ';', an
// empty value unmaps). Entries that MapDrive refuses are skipped; returns
// the first refusal or NO_ERROR.
ApiRet MapDrivesFromList(const char* list);

// Back to the start-up state: C: = "/", TAVRIL_DRIVES applied, C: current,
// current directories taken from the process working directory.
void ResetDriveTable();

// The current drive (1 = A) and the bit map of mapped drives (bit 0 = A).
ApiRet DosQueryCurrentDisk(std::uint32_t* drive, std::uint32_t* logicalMap);

// Makes drive (1 = A) the current drive; the process working directory
// moves to its current directory. ERROR_INVALID_DRIVE for an unmapped one.
ApiRet DosSetDefaultDisk(std::uint32_t drive);

// Sets the current directory of the drive named in dir (the current drive
// without a letter). The directory must exist: ERROR_PATH_NOT_FOUND
// otherwise. The stored form keeps the host's letter case.
ApiRet DosSetCurrentDir(const char* dir);

// Current directory of drive (0 = current, 1 = A) without drive and
// leading '\' ("WORK\SUB", empty at the root), zero-terminated into buffer
// of *length bytes. ERROR_BUFFER_OVERFLOW with *length = bytes needed when
// it does not fit, ERROR_INVALID_DRIVE for an unmapped drive.
ApiRet DosQueryCurrentDir(std::uint32_t drive, char* buffer, std::uint32_t* length);

// For the path resolver: the host root and current directory of drive
// (1 = A; 0 = current), copied consistently. *drive receives the drive
// used. False when the drive is not mapped.
bool DriveSnapshot(std::uint32_t* drive, char* root, std::size_t rootCap, char* current,
                   std::size_t currentCap);

// True when hostPath is the current directory of some drive.
bool IsCurrentDirectoryOfSomeDrive(const char* hostPath);

}  // namespace System::Platform
