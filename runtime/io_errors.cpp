/*
 * Maps platform error codes onto the runtime's I/O error codes. It also hands out the calling
 * thread's pending error and clears it.
 */
#include "runtime/io_errors.h"

#include "runtime/exports.h"
#include "runtime/platform/os2_errors.h"
#include "runtime/runtime_thread_variables.h"

namespace System {

std::int32_t IoErrorOfPlatformError(std::uint32_t rc) {
  if (rc == 0) return 0;
  if (rc <= 88) return static_cast<std::int32_t>(rc);
  if (rc == Platform::ERROR_OPEN_FAILED) return 2;
  // Clamping keeps the negation from overflowing int32.
  if (rc > 0x7FFFFFFFu) return -0x7FFFFFFF;
  return -static_cast<std::int32_t>(rc);
}

std::int32_t TakeIoError() {
  std::int32_t& pending = PendingIoErrorOfThread();
  std::int32_t code = pending;
  pending = 0;
  return code;
}

TAVRIL_EXPORT(2352, "TakeIoError", Routine, &TakeIoError);

}  // namespace System
