// Erasing and renaming named files; changing, making and removing
// directories; the current directory of a drive.
#include "runtime/file_names.h"

#include <cstring>

#include "runtime/exports.h"
#include "runtime/io_errors.h"
#include "runtime/platform/directory_entries.h"
#include "runtime/platform/drive_table.h"
#include "runtime/text_file.h"

namespace System {
namespace {

namespace P = Platform;

// Both record kinds keep the name at this offset (checked in binary_file.h).
char* NameOf(void* file) { return static_cast<TextFileRecord*>(file)->name; }

// EraseNamedFile, DirMake and DirRemove pass their platform result through here even when it is 0.
void Store(std::uint32_t rc) { SetIoError(IoErrorOfPlatformError(rc)); }

// A short string's characters up to its length or a 0, zero-terminated.
void CopyShort(ConstShortStringPtr s, char* out) {
  // A null string counts as empty. out needs 256 bytes, since the length byte limits n to 255.
  // Example: length 5 with a 0 as the third character copies only the first two characters.
  std::size_t n = s ? s[0] : 0;
  const char* chars = s ? reinterpret_cast<const char*>(s + 1) : "";
  if (const void* zero = std::memchr(chars, 0, n)) n = static_cast<std::size_t>(static_cast<const char*>(zero) - chars);
  std::memcpy(out, chars, n);
  out[n] = '\0';
}

// The record keeps its old name unless the move succeeds.
void Rename(void* file, const char* newName) {
  std::uint32_t rc = P::DosMove(NameOf(file), newName);
  if (rc) {
    Store(rc);
    return;
  }
  std::strcpy(NameOf(file), newName);
}

}  // namespace

void EraseNamedFile(void* file) { Store(P::DosDelete(NameOf(file))); }

void RenameNamedFile(void* file, ConstShortStringPtr newName) {
  char name[256];
  CopyShort(newName, name);
  Rename(file, name);
}

void RenameNamedFileZ(void* file, const char* newName) {
  char name[260];
  std::size_t n = 0;
  if (newName) {
    while (n < sizeof name - 1 && newName[n]) ++n;
    std::memcpy(name, newName, n);
  }
  name[n] = '\0';
  Rename(file, name);
}

void DirChange(ConstShortStringPtr path) {
  char p[256];
  CopyShort(path, p);
  if (p[0] == '\0') return;
  // Example: c:\tmp folds c to C, which gives drive 3; it sets the default disk and then passes
  // the whole string, drive included, to DosSetCurrentDir. Plain c: stops after the disk change.
  if (p[1] == ':') {
    char letter = p[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
    // A character other than a letter before the colon gives drive 0.
    std::uint32_t drive = letter >= 'A' && letter <= 'Z' ? static_cast<std::uint32_t>(letter - 'A' + 1) : 0;
    if (std::uint32_t rc = P::DosSetDefaultDisk(drive)) {
      Store(rc);
      return;
    }
    if (p[2] == '\0') return;
  }
  Store(P::DosSetCurrentDir(p));
}

void DirMake(ConstShortStringPtr path) {
  char p[256];
  CopyShort(path, p);
  Store(P::DosCreateDir(p));
}

void DirRemove(ConstShortStringPtr path) {
  char p[256];
  CopyShort(path, p);
  Store(P::DosDeleteDir(p));
}

void DirCurrent(std::uint8_t drive, ShortStringPtr destination, std::int32_t maximum) {
  std::uint32_t d = drive;
  if (d == 0) {
    std::uint32_t map = 0;
    // If the query fails, drive 3 is used, which the text below shows as C:\.
    if (P::DosQueryCurrentDisk(&d, &map) != 0) d = 3;
  }
  char text[3 + P::kMaxDosName + 1] = {static_cast<char>('A' + d - 1), ':', '\\'};
  std::uint32_t length = sizeof text - 3;
  // On failure only the prefix remains.
  if (P::DosQueryCurrentDir(d, text + 3, &length) != 0) text[3] = '\0';
  std::size_t n = std::strlen(text);
  // maximum is clamped to 0..255 so the result fits a short string: -1 gives 0 and 300 gives 255.
  // With C:\WORK and maximum 4 the result is C:\W.
  std::size_t m = maximum < 0 ? 0 : maximum > 255 ? 255 : static_cast<std::size_t>(maximum);
  if (n > m) n = m;
  std::memcpy(destination + 1, text, n);
  destination[0] = static_cast<unsigned char>(n);
}

TAVRIL_EXPORT(2196, "EraseNamedFile", Routine, &EraseNamedFile);
TAVRIL_EXPORT(2221, "RenameNamedFile", Routine, &RenameNamedFile);
TAVRIL_EXPORT(2304, "RenameNamedFileZ", Routine, &RenameNamedFileZ);
TAVRIL_EXPORT(2159, "DirChange", Routine, &DirChange);
TAVRIL_EXPORT(2222, "DirMake", Routine, &DirMake);
TAVRIL_EXPORT(2246, "DirRemove", Routine, &DirRemove);
TAVRIL_EXPORT(2247, "DirCurrent", Routine, &DirCurrent);

}  // namespace System
