#include "runtime/platform/environment.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

#include "runtime/platform/codepage.h"

extern char** environ;

namespace System::Platform {

std::size_t EnvironmentBlock(char* out, std::size_t cap) {
  std::size_t need = 1;  // the empty string at the end
  for (char** e = environ; e && *e; ++e) need += Utf8ToCp437(*e, std::strlen(*e), nullptr, 0) + 1;
  if (!out || cap < need) return need;
  std::size_t pos = 0;
  for (char** e = environ; e && *e; ++e) {
    pos += Utf8ToCp437(*e, std::strlen(*e), out + pos, cap - pos) + 1;
  }
  out[pos] = '\0';
  return need;
}

const void* ModuleOfProgram() {
  // The main program is the first object the dynamic linker lists.
  struct link_map* map = nullptr;
  void* self = dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
  if (self && dlinfo(self, RTLD_DI_LINKMAP, &map) == 0 && map) {
    const void* base = reinterpret_cast<const void*>(map->l_addr);
    dlclose(self);
    return base;
  }
  if (self) dlclose(self);
  return nullptr;
}

}  // namespace System::Platform
