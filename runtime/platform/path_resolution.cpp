#include "runtime/platform/path_resolution.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "runtime/platform/codepage.h"

namespace System::Platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

int DriveIndex(char letter) {
  letter = FoldAscii(letter);
  return letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1;
}

// The components of a name in the library's form, "\A\B", with the start
// of each one so ".." can drop the last.
struct DosComponents {
  char text[kMaxDosName + 1];
  std::size_t length = 0;
  std::size_t starts[kMaxDosName];
  std::size_t count = 0;

  // Appends one component; false when the full name ("X:" in front) would
  // exceed the limit.
  bool Push(const char* c, std::size_t n) {
    if (2 + length + 1 + n > kMaxDosName) return false;
    starts[count++] = length;
    text[length++] = '\\';
    std::memcpy(text + length, c, n);
    length += n;
    return true;
  }
  void Pop() {
    if (count) length = starts[--count];
  }
  char* Start(std::size_t i) { return text + starts[i] + 1; }
  std::size_t Length(std::size_t i) const {
    return (i + 1 < count ? starts[i + 1] : length) - starts[i] - 1;
  }
};

// Adds the components of a '\'- or '/'-separated text. Returns
// ERROR_INVALID_NAME for a component made of dots only (other than "." and
// "..") and ERROR_FILENAME_EXCED_RANGE when the name grows too long.
ApiRet AddComponents(DosComponents& parts, const char* p) {
  while (*p) {
    while (IsSeparator(*p)) ++p;
    const char* start = p;
    while (*p && !IsSeparator(*p)) ++p;
    std::size_t n = static_cast<std::size_t>(p - start);
    if (n == 0) break;
    if (n == 1 && start[0] == '.') continue;
    if (n == 2 && start[0] == '.' && start[1] == '.') {
      parts.Pop();  // at the root ".." stays at the root
      continue;
    }
    while (n > 0 && start[n - 1] == '.') --n;
    if (n == 0) return ERROR_INVALID_NAME;
    if (!parts.Push(start, n)) return ERROR_FILENAME_EXCED_RANGE;
  }
  return NO_ERROR;
}

// Looks in directory dir for the entry whose name equals name but for
// ASCII letter case; the smallest such name in byte order wins. Copies it
// to match (same length as name).
bool FindIgnoringCase(const char* dir, const char* name, std::size_t n, char* match) {
  DIR* d = opendir(dir);
  if (!d) return false;
  bool found = false;
  while (const dirent* e = readdir(d)) {
    std::size_t len = std::strlen(e->d_name);
    if (!SameIgnoringAsciiCase(e->d_name, len, name, n)) continue;
    if (!found || std::memcmp(e->d_name, match, n) < 0) {
      std::memcpy(match, e->d_name, n + 1);
      found = true;
    }
  }
  closedir(d);
  return found;
}

}  // namespace

bool SameIgnoringAsciiCase(const char* a, std::size_t na, const char* b, std::size_t nb) {
  if (na != nb) return false;
  for (std::size_t i = 0; i < na; ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

ApiRet ResolvePath(const char* name, ResolvedPath* out) {
  if (!name || !out) return ERROR_INVALID_PARAMETER;
  std::size_t n = std::strlen(name);
  if (n == 0) return ERROR_INVALID_NAME;
  if (n > kMaxDosName) return ERROR_FILENAME_EXCED_RANGE;
  const char* p = name;
  std::uint32_t drive = 0;
  if (n >= 2 && name[1] == ':') {
    int index = DriveIndex(name[0]);
    if (index < 0) return ERROR_INVALID_NAME;
    drive = static_cast<std::uint32_t>(index + 1);
    p += 2;
  }
  for (const char* q = p; *q; ++q) {
    unsigned char c = static_cast<unsigned char>(*q);
    if (c < 0x20 || std::strchr("*?<>|\":", c)) return ERROR_INVALID_NAME;
  }
  if (IsSeparator(p[0]) && IsSeparator(p[1])) return ERROR_PATH_NOT_FOUND;

  char root[kMaxHostPath];
  char current[kMaxDosName + 1];
  if (!DriveSnapshot(&drive, root, sizeof root, current, sizeof current)) return ERROR_INVALID_DRIVE;
  DosComponents parts;
  if (!IsSeparator(p[0])) {
    if (ApiRet rc = AddComponents(parts, current)) return rc;
  }
  if (ApiRet rc = AddComponents(parts, p)) return rc;

  out->drive = drive;
  out->isRoot = parts.count == 0;
  out->parentExists = true;
  out->exists = true;
  out->isDirectory = false;

  // Host path: the root, then each component converted to UTF-8.
  char* host = out->host;
  std::size_t h = std::strlen(root);
  std::memcpy(host, root, h + 1);
  if (h == 1) h = 0;  // root "/": components add their own '/'
  std::size_t starts[kMaxDosName];
  for (std::size_t i = 0; i < parts.count; ++i) {
    starts[i] = h;
    if (h + 1 >= kMaxHostPath) return ERROR_FILENAME_EXCED_RANGE;
    host[h++] = '/';
    std::size_t need = Cp437ToUtf8(parts.Start(i), parts.Length(i), host + h, kMaxHostPath - h);
    if (need >= kMaxHostPath - h) return ERROR_FILENAME_EXCED_RANGE;
    h += need;
  }
  if (parts.count) host[h] = '\0';
  out->leaf = parts.count ? starts[parts.count - 1] + 1 : h;

  struct stat st {};
  if (parts.count && lstat(host, &st) != 0) {
    // Not every component exists as written: resolve one by one.
    for (std::size_t i = 0; i < parts.count; ++i) {
      std::size_t end = i + 1 < parts.count ? starts[i + 1] : h;
      char saved = host[end];
      host[end] = '\0';
      bool last = i + 1 == parts.count;
      if (lstat(host, &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
          // Unreadable directory or the like: leave the names as given and
          // let the operation report the real error.
          host[end] = saved;
          break;
        }
        std::size_t s = starts[i];
        std::size_t len = end - s - 1;
        char match[kMaxHostPath];
        host[s] = '\0';
        bool found = FindIgnoringCase(s ? host : "/", host + s + 1, len, match);
        host[s] = '/';
        if (!found) {
          host[end] = saved;
          out->exists = false;
          if (!last) out->parentExists = false;
          break;
        }
        std::memcpy(host + s + 1, match, len);
        // Only ASCII letters differ, so the library's form keeps its length.
        char dos[kMaxDosName + 1];
        Utf8ToCp437(match, len, dos, sizeof dos);
        std::memcpy(parts.Start(i), dos, parts.Length(i));
      }
      if (!last) {
        struct stat dir {};
        bool isDirectory = stat(host, &dir) == 0 && S_ISDIR(dir.st_mode);
        if (!isDirectory) {
          host[end] = saved;
          out->exists = false;
          out->parentExists = false;
          break;
        }
      }
      host[end] = saved;
    }
  }
  if (out->exists) {
    struct stat target {};
    out->isDirectory = stat(host, &target) == 0 && S_ISDIR(target.st_mode);
  }

  out->dos[0] = static_cast<char>('A' + drive - 1);
  out->dos[1] = ':';
  if (parts.count) {
    std::memcpy(out->dos + 2, parts.text, parts.length);
    out->dos[2 + parts.length] = '\0';
  } else {
    out->dos[2] = '\\';
    out->dos[3] = '\0';
  }
  return NO_ERROR;
}

}  // namespace System::Platform
