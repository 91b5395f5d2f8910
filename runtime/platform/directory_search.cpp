/*
 * Matches wildcards and runs directory searches. DosFindFirst splits the search name into a
 * directory and a pattern, then resolves the directory and reads it once. It turns each host name
 * into its CP437 form, keeps those that pass the pattern and attribute filters, and sorts them.
 * The finished list goes into a free slot of a global mutex-guarded table, and the handle is that
 * slot's index plus one. DosFindNext walks that stored list and DosFindClose frees the slot, so
 * changes made to the directory after the first call are not seen by the search.
 */
#include "runtime/platform/directory_search.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "runtime/platform/codepage.h"
#include "runtime/platform/files.h"
#include "runtime/platform/path_resolution.h"

namespace System::Platform {
namespace {

// Folds only ASCII lowercase; other CP437 letters keep their case.
char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Backtracks to the last '*': star holds its pattern position and mark the name position where it
// currently ends, and each mismatch lets the star take one more character. For "A*C" against
// "ABXC", the star takes "B", then "BX", and then 'C' matches.
bool Glob(const char* p, std::size_t pn, const char* s, std::size_t sn) {
  std::size_t pi = 0, si = 0, star = pn, mark = 0;
  while (si < sn) {
    if (pi < pn && p[pi] == '*') {
      star = pi++;
      mark = si;
    } else if (pi < pn && (p[pi] == '?' || Fold(p[pi]) == Fold(s[si]))) {
      ++pi;
      ++si;
    } else if (star != pn) {
      pi = star + 1;
      si = ++mark;
    } else {
      return false;
    }
  }
  while (pi < pn && p[pi] == '*') ++pi;
  return pi == pn;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The CP437 form of a host name, or false when the library cannot express
// it (see DosFindFirst).
bool LibraryName(const char* host, char* out, std::size_t cap) {
  // Rejects malformed or truncated UTF-8, control characters, reserved ASCII characters, code
  // points with no CP437 byte, and names that would not fit in cap.
  std::size_t n = std::strlen(host);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(host);
  std::size_t len = 0;
  for (std::size_t i = 0; i < n;) {
    std::uint32_t cp;
    std::size_t step = DecodeUtf8(p + i, n - i, &cp);
    if (step == 0 || cp == 0xFFFD || cp < 0x20) return false;
    if (cp < 0x80 && std::strchr("\\:*?<>|\"", static_cast<int>(cp))) return false;
    unsigned char c = cp < 0x80 ? static_cast<unsigned char>(cp) : UnicodeToCp437(cp, 0);
    // A fallback of 0 marks "no CP437 byte"; a real 0 cannot get here because code points below
    // 0x20 are already refused.
    if (c == 0 || len + 1 >= cap) return false;
    out[len++] = static_cast<char>(c);
    i += step;
  }
  out[len] = '\0';
  return len > 0;
}

// Names are compared case-folded first, and a shorter name comes before a longer one that starts
// with it. Names equal apart from case fall back to raw byte order, so "ABC" sorts before "abc"
// and the order is always the same.
bool NameBefore(const FileFindBuffer& a, const FileFindBuffer& b) {
  std::size_t n = std::min(a.nameLength, b.nameLength);
  for (std::size_t i = 0; i < n; ++i) {
    char x = Fold(a.name[i]), y = Fold(b.name[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  if (a.nameLength != b.nameLength) return a.nameLength < b.nameLength;
  return std::memcmp(a.name, b.name, n) < 0;
}

// A hidden, system or directory bit on the entry that the request lacks excludes it. The request's
// second byte, masked to 0x37, lists bits the entry must have: 0x0010 finds both files and
// directories, while 0x1010 finds only directories.
bool Wanted(std::uint32_t attributes, std::uint32_t request) {
  constexpr std::uint32_t kMayHave = FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY;
  if (attributes & kMayHave & ~request) return false;
  std::uint32_t mustHave = (request >> 8) & 0x37;
  return (attributes & mustHave) == mustHave;
}

// The finished result list of one search, and the index of the next entry to hand out.
struct Search {
  std::vector<FileFindBuffer> entries;
  std::size_t next = 0;
};

// A free slot holds null and is reused by the next successful DosFindFirst.
struct SearchTable {
  std::mutex lock;
  std::vector<std::unique_ptr<Search>> slots;
};

SearchTable& Searches() {
  static SearchTable table;
  return table;
}

// The pattern is checked first, so host status is read only for names that match. LibraryName
// allows at most 255 characters, so the length fits nameLength.
bool AddEntry(std::vector<FileFindBuffer>& entries, const char* host, const char* libraryName,
              const char* pattern, std::uint32_t request) {
  if (!MatchesWildcard(pattern, libraryName)) return false;
  FileFindBuffer e{};
  if (HostFileStatus(host, libraryName, &e.status) != NO_ERROR) return false;
  if (!Wanted(e.status.attributes, request)) return false;
  std::size_t n = std::strlen(libraryName);
  e.nameLength = static_cast<std::uint8_t>(n);
  std::memcpy(e.name, libraryName, n + 1);
  entries.push_back(e);
  return true;
}

}  // namespace

// Two dot rules come before the match. "*.*" against "MAKEFILE" (no dot) matches as "*". "*."
// rejects "README.TXT", and for "README" its trailing dots are removed before matching.
bool MatchesWildcard(const char* pattern, const char* name) {
  if (!pattern || !name) return false;
  std::size_t pn = std::strlen(pattern), nn = std::strlen(name);
  bool hasDot = std::memchr(name, '.', nn) != nullptr;
  if (pn >= 2 && pattern[pn - 2] == '.' && pattern[pn - 1] == '*' && !hasDot) {
    return Glob(pattern, pn - 2, name, nn);
  }
  if (pn >= 1 && pattern[pn - 1] == '.') {
    if (hasDot) return false;
    while (pn > 0 && pattern[pn - 1] == '.') --pn;
  }
  return Glob(pattern, pn, name, nn);
}

ApiRet DosFindFirst(const char* searchName, SearchHandle* handle, std::uint32_t attribute, FileFindBuffer* result) {
  if (!searchName || !handle || !result) return ERROR_INVALID_PARAMETER;
  std::size_t n = std::strlen(searchName);
  if (n > kMaxDosName) return ERROR_FILENAME_EXCED_RANGE;
  // A drive prefix is skipped, so "C:*.TXT" finds the separator search stopping at index 2.
  std::size_t start = n >= 2 && searchName[1] == ':' ? 2 : 0;
  std::size_t cut = n;
  while (cut > start && !IsSeparator(searchName[cut - 1])) --cut;
  const char* pattern = searchName + cut;
  if (*pattern == '\0') return ERROR_PATH_NOT_FOUND;
  for (const char* q = pattern; *q; ++q) {
    unsigned char c = static_cast<unsigned char>(*q);
    if (c < 0x20 || std::strchr("<>|\":", c)) return ERROR_INVALID_NAME;
  }
  if (std::strlen(pattern) > 255) return ERROR_FILENAME_EXCED_RANGE;

  // The directory part: "X:" alone or nothing is the current directory,
  // a lone separator the root.
  char dir[kMaxDosName + 2];
  // The trailing separator is dropped unless it is the first one after the start. "C:\DIR\*.TXT"
  // gives "C:\DIR", "\*.TXT" gives "\", "*.TXT" gives ".", and "C:*.TXT" gives "C:", which becomes
  // "C:." below.
  std::size_t dirLen = cut > start + 1 ? cut - 1 : cut;
  std::memcpy(dir, searchName, dirLen);
  if (dirLen == 0) dir[dirLen++] = '.';
  dir[dirLen] = '\0';
  if (std::strpbrk(dir, "*?")) return ERROR_PATH_NOT_FOUND;
  ResolvedPath path;
  if (dirLen == 2 && dir[1] == ':') {
    dir[2] = '.';
    dir[3] = '\0';
  }
  ApiRet rc = ResolvePath(dir, &path);
  // A bad directory name is reported as a missing path.
  if (rc) return rc == ERROR_INVALID_NAME ? ERROR_PATH_NOT_FOUND : rc;
  if (!path.exists || !path.isDirectory) return ERROR_PATH_NOT_FOUND;

  DIR* d = opendir(path.host);
  if (!d) return LastErrorToOs2(ErrnoContext::DirectoryWalk);
  auto search = std::make_unique<Search>();
  std::vector<FileFindBuffer>& entries = search->entries;
  char host[kMaxHostPath];
  std::size_t h = std::strlen(path.host);
  std::memcpy(host, path.host, h);
  // A one-character host path gets no extra separator.
  if (h > 1) host[h++] = '/';
  // "." and ".." are made from the directory's own path rather than taken from readdir, are left
  // out at a drive root, and sit before the sorted range, so they always come first.
  if (!path.isRoot) {
    std::memcpy(host + h, ".", 2);
    AddEntry(entries, host, ".", pattern, attribute);
    std::memcpy(host + h, "..", 3);
    AddEntry(entries, host, "..", pattern, attribute);
  }
  std::size_t dots = entries.size();
  while (const dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    char name[256];
    if (!LibraryName(e->d_name, name, sizeof name)) continue;
    std::size_t len = std::strlen(e->d_name);
    // Host names too long for the path buffer are skipped instead of truncated.
    if (h + len >= sizeof host) continue;
    std::memcpy(host + h, e->d_name, len + 1);
    AddEntry(entries, host, name, pattern, attribute);
  }
  closedir(d);
  std::sort(entries.begin() + static_cast<std::ptrdiff_t>(dots), entries.end(), NameBefore);
  // No slot is used when nothing matches; the unique_ptr frees the search, and the directory is
  // already closed.
  if (entries.empty()) return ERROR_NO_MORE_FILES;

  *result = entries[0];
  search->next = 1;
  SearchTable& t = Searches();
  std::lock_guard<std::mutex> guard(t.lock);
  // The lowest free slot is reused; adding one to the index means handle 0 is never valid.
  std::size_t slot = 0;
  while (slot < t.slots.size() && t.slots[slot]) ++slot;
  if (slot == t.slots.size()) t.slots.emplace_back();
  t.slots[slot] = std::move(search);
  *handle = static_cast<SearchHandle>(slot + 1);
  return NO_ERROR;
}

ApiRet DosFindNext(SearchHandle handle, FileFindBuffer* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  SearchTable& t = Searches();
  std::lock_guard<std::mutex> guard(t.lock);
  // Handles are checked against the table size and for an empty slot, all under the lock.
  if (handle == 0 || handle > t.slots.size() || !t.slots[handle - 1]) return ERROR_INVALID_HANDLE;
  Search& s = *t.slots[handle - 1];
  if (s.next >= s.entries.size()) return ERROR_NO_MORE_FILES;
  *result = s.entries[s.next++];
  return NO_ERROR;
}

ApiRet DosFindClose(SearchHandle handle) {
  SearchTable& t = Searches();
  std::lock_guard<std::mutex> guard(t.lock);
  if (handle == 0 || handle > t.slots.size() || !t.slots[handle - 1]) return ERROR_INVALID_HANDLE;
  // Only the result list is freed; the slot itself stays in the table for later reuse.
  t.slots[handle - 1].reset();
  return NO_ERROR;
}

}  // namespace System::Platform
