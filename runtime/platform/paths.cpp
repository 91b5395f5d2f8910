#include "runtime/platform/paths.h"

#include <cstring>
#include <strings.h>

#include "runtime/platform/codepage.h"

namespace System::Platform {

DeviceKind DeviceOfName(const char* name) {
  if (!name) return DeviceKind::None;
  std::size_t n = std::strlen(name);
  if (n > 0 && name[n - 1] == ':') --n;
  auto is = [&](const char* dev) { return n == std::strlen(dev) && strncasecmp(name, dev, n) == 0; };
  if (is("CON")) return DeviceKind::Console;
  if (is("NUL")) return DeviceKind::Null;
  if (is("PRN") || is("LPT1") || is("LPT2") || is("LPT3")) return DeviceKind::Printer;
  return DeviceKind::None;
}

ApiRet HostPathOf(const char* name, char* out, std::size_t cap) {
  if (!name || !out || cap == 0) return ERROR_INVALID_PARAMETER;
  std::size_t n = std::strlen(name);
  if (n == 0) return ERROR_INVALID_NAME;
  for (std::size_t i = 0; i < n; ++i) {
    if (static_cast<unsigned char>(name[i]) < 0x20) return ERROR_INVALID_NAME;
  }
  const char* p = name;
  if (n >= 2 && name[1] == ':') {
    char drive = name[0];
    if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 32);
    if (drive != 'C') return ERROR_INVALID_DRIVE;
    p += 2;
    // "C:" and "C:NAME" are relative to C:'s current directory, which is the
    // process's working directory.
  }
  char cp437[1024];
  std::size_t len = std::strlen(p);
  if (len >= sizeof cp437) return ERROR_FILENAME_EXCED_RANGE;
  for (std::size_t i = 0; i <= len; ++i) cp437[i] = p[i] == '\\' ? '/' : p[i];
  if (len == 0) {
    cp437[0] = '.';
    cp437[1] = '\0';
    len = 1;
  }
  std::size_t need = Cp437ToUtf8(cp437, len, out, cap);
  if (need >= cap) return ERROR_FILENAME_EXCED_RANGE;
  return NO_ERROR;
}

}  // namespace System::Platform
