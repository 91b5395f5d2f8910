/*
 * Finds the load base of the module holding a code address through dladdr; returns nullptr when
 * dladdr fails.
 */
#include "runtime/platform/modules.h"

#include <dlfcn.h>

namespace System::Platform {

const void* ModuleCodeBase(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0) return nullptr;
  return info.dli_fbase;
}

}  // namespace System::Platform
