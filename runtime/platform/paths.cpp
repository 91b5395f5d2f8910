/*
 * Tells a bare device name from other names by comparing it, case-insensitively, with a fixed list
 * of device names.
 */
#include "runtime/platform/paths.h"

#include <cstring>
#include <strings.h>


namespace System::Platform {

DeviceKind DeviceOfName(const char* name) {
  if (!name) return DeviceKind::None;
  std::size_t n = std::strlen(name);
  if (n > 0 && name[n - 1] == ':') --n;
  // The lengths must agree too, so "CON:" matches but "CONSOLE" and "LPT4" give None.
  auto is = [&](const char* dev) { return n == std::strlen(dev) && strncasecmp(name, dev, n) == 0; };
  if (is("CON")) return DeviceKind::Console;
  if (is("NUL")) return DeviceKind::Null;
  if (is("PRN") || is("LPT1") || is("LPT2") || is("LPT3")) return DeviceKind::Printer;
  return DeviceKind::None;
}

}  // namespace System::Platform
