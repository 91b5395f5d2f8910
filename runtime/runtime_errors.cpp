#include "runtime/runtime_errors.h"

#include "runtime/exports.h"
#include "runtime/runtime_thread_variables.h"
#include "runtime/termination.h"

namespace System {

RuntimeErrorFunc RuntimeErrorHook = nullptr;

namespace {
constexpr std::int32_t kErrorOfIndex[11] = {0, 203, 204, 200, 201, 215, 207, 200, 205, 206, 219};
}

std::int32_t RuntimeErrorNumberOfIndex(std::uint32_t index) {
  index &= 0x7F;
  if (index == 0) return RuntimeThreadVars().pendingIoError;
  if (index <= 10) return kErrorOfIndex[index];
  // Indices above 10 belong to the standard utilities' own mapping and
  // never reach the runtime; treat a stray one as an unhandled exception.
  return 217;
}

void ReportErrorIndex(std::uint32_t index, const void* address) {
  index &= 0x7F;
  if (RuntimeErrorFunc hook = RuntimeErrorHook) hook(index, address);
  // No hook, or a hook that returned after all: the program ends.
  TerminateProgram(RuntimeErrorNumberOfIndex(index), address);
}

TAVRIL_EXPORT(2338, "RuntimeErrorHook", Variable, &RuntimeErrorHook);

}  // namespace System
