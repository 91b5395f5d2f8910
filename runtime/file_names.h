// Operations on named files and directories: erase, rename, change, make
// and remove directories, the current directory of a drive. Failures go to
// PendingIoError (see io_errors.h).
#pragma once
#include <cstdint>

#include "runtime/short_string.h"

namespace System {

// file is a TextFileRecord or a BinaryFileRecord (the name sits at the same
// offset in both); its mode is not checked.
void EraseNamedFile(void* file);
// Renames the file named in the record; on success the record holds the
// new name (a short string's characters up to its length or a 0; a
// zero-terminated name up to 259 characters). An existing target is
// never replaced (5).
void RenameNamedFile(void* file, ConstShortStringPtr newName);
void RenameNamedFileZ(void* file, const char* newName);

// "X:" makes X the current drive, "X:DIR" also changes its directory; a
// path without drive changes the current drive's directory. Empty: no
// effect.
void DirChange(ConstShortStringPtr path);
void DirMake(ConstShortStringPtr path);
void DirRemove(ConstShortStringPtr path);

// "X:\DIR" for drive (0 = current, 1 = A), cut to maximum characters;
// "X:\" when the platform knows no directory for it. PendingIoError is left
// as it is.
void DirCurrent(std::uint8_t drive, ShortStringPtr destination, std::int32_t maximum);

}  // namespace System
