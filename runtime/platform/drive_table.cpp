/*
 * Keeps a process-wide table of 26 drive letters, each mapped to a host directory with a per-drive
 * current directory, and keeps the process working directory at the current drive's current
 * directory. Every public entry point takes the table mutex and then calls ReadyTable, which fills
 * the table on first use from C: = "/", TAVRIL_DRIVES and the working directory. Current
 * directories are stored in CP437 with '\' separators and converted to host UTF-8 paths only when
 * a chdir or stat needs them. Path resolution reads a consistent copy of one drive through
 * DriveSnapshot.
 */
#include "runtime/platform/drive_table.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "runtime/platform/codepage.h"
#include "runtime/platform/path_resolution.h"

namespace System::Platform {
namespace {

// One drive letter's entry; root and current are meaningful only while mapped is true.
struct Drive {
  bool mapped;
  char root[kMaxHostPath];         // absolute, no trailing '/' except for "/"
  char current[kMaxDosName + 1];   // CP437, "A\B", empty at the root
};

// The single table shared by all threads; lock guards every field, and ready stays false until the
// first ResetLocked.
struct DriveTable {
  std::mutex lock;
  bool ready = false;
  std::uint32_t currentDrive = 3;  // 1 = A
  Drive drives[26] = {};
};

// A function-local static, so the table is built on first call whatever the order of static
// initialisation.
DriveTable& Table() {
  static DriveTable table;
  return table;
}

int DriveIndex(char letter) {
  // Lower case is folded by subtracting 32, so 'd' and 'D' both give index 3; anything outside the
  // two letter ranges gives -1.
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
  return letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1;
}

bool IsDirectory(const char* host) {
  struct stat st {};
  return stat(host, &st) == 0 && S_ISDIR(st.st_mode);
}

// Copies an absolute host directory without trailing slashes.
bool NormalizedRoot(const char* hostRoot, char* out) {
  std::size_t n = std::strlen(hostRoot);
  // Relative paths and over-long paths are refused before anything is copied into out.
  if (n == 0 || hostRoot[0] != '/' || n >= kMaxHostPath) return false;
  while (n > 1 && hostRoot[n - 1] == '/') --n;
  std::memcpy(out, hostRoot, n);
  out[n] = '\0';
  return IsDirectory(out);
}

// Host path of a drive's current directory.
bool CurrentHostPath(const Drive& d, char* out, std::size_t cap) {
  // Builds root plus the current directory with '\' turned into '/', e.g. root "/mnt" with "A\B"
  // gives "/mnt/A/B", and root "/" gives "/A/B". False means out could not hold the result.
  std::size_t n = std::strlen(d.root);
  if (n >= cap) return false;
  std::memcpy(out, d.root, n + 1);
  if (d.current[0] == '\0') return true;
  char tail[kMaxDosName + 1];
  std::size_t t = std::strlen(d.current);
  // The loop runs to i == t so the terminator is copied too.
  for (std::size_t i = 0; i <= t; ++i) tail[i] = d.current[i] == '\\' ? '/' : d.current[i];
  if (n > 1) out[n++] = '/';
  std::size_t need = Cp437ToUtf8(tail, t, out + n, cap - n);
  // Fits only if the converted tail leaves room for its terminator.
  return need < cap - n;
}

// A drive whose root holds the process working directory starts there.
void TakeCurrentFromWorkingDirectory(Drive& d, const char* cwd) {
  // The drive falls back to its root whenever cwd is not inside it or cannot be named.
  d.current[0] = '\0';
  std::size_t r = std::strlen(d.root);
  const char* rest;
  // Root "/" holds every absolute cwd: "/home/u" gives rest "home/u".
  if (r == 1) {
    rest = cwd + 1;
  } else if (std::strncmp(cwd, d.root, r) == 0 && (cwd[r] == '/' || cwd[r] == '\0')) {
    // With root "/home", "/home/u" gives "u" and "/home" itself gives "" (the root); "/homes" does
    // not match because the next byte must be '/' or the end.
    rest = cwd[r] ? cwd + r + 1 : cwd + r;
  } else {
    return;
  }
  std::size_t n = std::strlen(rest);
  char dos[kMaxDosName + 1];
  std::size_t len = Utf8ToCp437(rest, n, dos, sizeof dos);
  // The three extra bytes are the "X:\" that a full name adds in front of the stored directory.
  if (len + 3 > kMaxDosName) return;
  // Only a directory that converts back to the same host bytes can be named
  // in the library's form.
  char back[kMaxHostPath];
  // The round trip has to give back the same byte count and the same bytes.
  if (Cp437ToUtf8(dos, len, back, sizeof back) != n || std::memcmp(back, rest, n) != 0) return;
  for (std::size_t i = 0; i < len; ++i) {
    // A '\' inside a host component cannot be stored, because '\' is the separator of the stored
    // form.
    if (dos[i] == '/') dos[i] = '\\';
    else if (dos[i] == '\\') return;
  }
  std::memcpy(d.current, dos, len + 1);
}

// Calls apply(letter, value) for each "X=value" entry of a ';'-separated
// list; returns the first failure (a malformed entry is
// ERROR_INVALID_DRIVE).
template <typename Apply>
ApiRet ForEachDriveEntry(const char* list, Apply apply) {
  // Every entry is visited even after a failure; only the first error is returned.
  ApiRet first = NO_ERROR;
  while (*list) {
    const char* end = std::strchr(list, ';');
    std::size_t len = end ? static_cast<std::size_t>(end - list) : std::strlen(list);
    ApiRet rc = ERROR_INVALID_DRIVE;
    // An entry must be a letter, '=', then a value short enough for the buffer; "D", an empty
    // entry between ";;" or a too-long value gives ERROR_INVALID_DRIVE.
    if (len >= 2 && list[1] == '=' && len - 2 < kMaxHostPath) {
      char value[kMaxHostPath];
      std::memcpy(value, list + 2, len - 2);
      value[len - 2] = '\0';
      rc = apply(list[0], value);
    }
    if (rc && !first) first = rc;
    // A zero-length entry still advances, because the ';' after it is skipped below.
    list += len;
    if (*list == ';') ++list;
  }
  return first;
}

// Runs with the lock held, so the lambda edits drives directly instead of calling MapDrive, which
// would lock the same mutex again.
void ResetLocked(DriveTable& t) {
  for (Drive& d : t.drives) {
    d.mapped = false;
    d.root[0] = '\0';
    d.current[0] = '\0';
  }
  // C: (index 2) is always mapped to "/" before the list is applied, and the list can move it to
  // another root.
  t.drives[2].mapped = true;
  std::strcpy(t.drives[2].root, "/");
  t.currentDrive = 3;
  if (const char* list = std::getenv("TAVRIL_DRIVES")) {
    ForEachDriveEntry(list, [&](char letter, const char* value) {
      int index = DriveIndex(letter);
      if (index < 0) return ERROR_INVALID_DRIVE;
      Drive& d = t.drives[index];
      if (value[0] == '\0') {
        // An empty value unmaps any drive except C:, so the current drive stays mapped.
        if (index != 2) d.mapped = false;
        return NO_ERROR;
      }
      char root[kMaxHostPath];
      if (!NormalizedRoot(value, root)) return ERROR_PATH_NOT_FOUND;
      std::memcpy(d.root, root, std::strlen(root) + 1);
      d.mapped = true;
      return NO_ERROR;
    });
  }
  char cwd[kMaxHostPath];
  if (getcwd(cwd, sizeof cwd)) {
    for (Drive& d : t.drives) {
      if (d.mapped) TakeCurrentFromWorkingDirectory(d, cwd);
    }
  }
  t.ready = true;
}

// Only valid with t.lock already held by the caller; it fills the table lazily the first time.
DriveTable& ReadyTable() {
  DriveTable& t = Table();
  if (!t.ready) ResetLocked(t);
  return t;
}

}  // namespace

void ResetDriveTable() {
  DriveTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  ResetLocked(t);
  char host[kMaxHostPath];
  // Moves the process to the start-up current drive's directory; when that fails, the table keeps
  // naming the directory.
  if (CurrentHostPath(t.drives[t.currentDrive - 1], host, sizeof host)) {
    if (chdir(host) != 0) { /* the directory vanished: the table still names it */ }
  }
}

ApiRet MapDrive(char letter, const char* hostRoot) {
  int index = DriveIndex(letter);
  if (index < 0) return ERROR_INVALID_DRIVE;
  DriveTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  ReadyTable();
  Drive& d = t.drives[index];
  if (!hostRoot || !*hostRoot) {
    // Unmapping the current drive is refused so the current drive always stays mapped.
    if (static_cast<std::uint32_t>(index + 1) == t.currentDrive) return ERROR_CURRENT_DIRECTORY;
    d.mapped = false;
    d.root[0] = '\0';
    d.current[0] = '\0';
    return NO_ERROR;
  }
  char root[kMaxHostPath];
  if (!NormalizedRoot(hostRoot, root)) return ERROR_PATH_NOT_FOUND;
  std::memcpy(d.root, root, std::strlen(root) + 1);
  d.current[0] = '\0';
  d.mapped = true;
  // Remapping the current drive also moves the working directory to its new root.
  if (static_cast<std::uint32_t>(index + 1) == t.currentDrive && chdir(d.root) != 0) return LastErrorToOs2();
  return NO_ERROR;
}

ApiRet MapDrivesFromList(const char* list) {
  if (!list) return ERROR_INVALID_PARAMETER;
  // MapDrive locks for each entry on its own, so this function must not hold the lock.
  return ForEachDriveEntry(list, [](char letter, const char* value) { return MapDrive(letter, value); });
}

ApiRet DosQueryCurrentDisk(std::uint32_t* drive, std::uint32_t* logicalMap) {
  if (!drive || !logicalMap) return ERROR_INVALID_PARAMETER;
  DriveTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  ReadyTable();
  *drive = t.currentDrive;
  std::uint32_t map = 0;
  for (int i = 0; i < 26; ++i) {
    // Bit i stands for drive i + 1: with only C: mapped the map is 0x4.
    if (t.drives[i].mapped) map |= 1u << i;
  }
  *logicalMap = map;
  return NO_ERROR;
}

ApiRet DosSetDefaultDisk(std::uint32_t drive) {
  if (drive < 1 || drive > 26) return ERROR_INVALID_DRIVE;
  DriveTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  ReadyTable();
  Drive& d = t.drives[drive - 1];
  if (!d.mapped) return ERROR_INVALID_DRIVE;
  t.currentDrive = drive;
  char host[kMaxHostPath];
  // The working directory follows the newly current drive's stored directory.
  if (!CurrentHostPath(d, host, sizeof host) || chdir(host) != 0) {
    // The drive's directory is gone: the drive is current at its root.
    d.current[0] = '\0';
    if (chdir(d.root) != 0) return LastErrorToOs2();
  }
  return NO_ERROR;
}

ApiRet DosSetCurrentDir(const char* dir) {
  if (!dir) return ERROR_INVALID_PARAMETER;
  ResolvedPath path;
  // The path is resolved before the table lock is taken.
  ApiRet rc = ResolvePath(dir, &path);
  if (rc) return rc;
  if (!path.exists || !path.isDirectory) return ERROR_PATH_NOT_FOUND;
  DriveTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  ReadyTable();
  Drive& d = t.drives[path.drive - 1];
  if (!d.mapped) return ERROR_INVALID_DRIVE;
  // Only the current drive moves the process working directory; another drive just records its new
  // current directory.
  if (path.drive == t.currentDrive && chdir(path.host) != 0) return LastErrorToOs2(ErrnoContext::DirectoryWalk);
  // path.dos is "X:\..." with the host's case.
  std::strcpy(d.current, path.dos + 3);
  return NO_ERROR;
}

ApiRet DosQueryCurrentDir(std::uint32_t drive, char* buffer, std::uint32_t* length) {
  // A null buffer is allowed only with *length 0, which asks for the size needed.
  if (!length || (!buffer && *length)) return ERROR_INVALID_PARAMETER;
  DriveTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  ReadyTable();
  // Drive 0 means the current drive.
  if (drive == 0) drive = t.currentDrive;
  if (drive > 26 || !t.drives[drive - 1].mapped) return ERROR_INVALID_DRIVE;
  const char* cur = t.drives[drive - 1].current;
  // Counts the terminator: "WORK\SUB" needs 9 bytes, the root needs 1.
  std::uint32_t need = static_cast<std::uint32_t>(std::strlen(cur) + 1);
  if (*length < need) {
    *length = need;
    return ERROR_BUFFER_OVERFLOW;
  }
  std::memcpy(buffer, cur, need);
  *length = need;
  return NO_ERROR;
}

bool DriveSnapshot(std::uint32_t* drive, char* root, std::size_t rootCap, char* current,
                   std::size_t currentCap) {
  DriveTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  ReadyTable();
  // A nonzero *drive is used as given; 0 picks the current drive.
  std::uint32_t d = *drive ? *drive : t.currentDrive;
  if (d > 26 || !t.drives[d - 1].mapped) return false;
  const Drive& e = t.drives[d - 1];
  std::size_t r = std::strlen(e.root), c = std::strlen(e.current);
  // Both copies are checked before either is written, so on false neither buffer is changed.
  if (r >= rootCap || c >= currentCap) return false;
  std::memcpy(root, e.root, r + 1);
  std::memcpy(current, e.current, c + 1);
  *drive = d;
  return true;
}

bool IsCurrentDirectoryOfSomeDrive(const char* hostPath) {
  struct stat target {};
  // Files are compared by device and inode, so different spellings of the same directory still
  // match.
  if (stat(hostPath, &target) != 0) return false;
  DriveTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  ReadyTable();
  for (const Drive& d : t.drives) {
    // A drive at its root has an empty current and is skipped.
    if (!d.mapped || d.current[0] == '\0') continue;
    char host[kMaxHostPath];
    struct stat st {};
    if (CurrentHostPath(d, host, sizeof host) && stat(host, &st) == 0 && st.st_dev == target.st_dev &&
        st.st_ino == target.st_ino) {
      return true;
    }
  }
  return false;
}

}  // namespace System::Platform
