#include "runtime/byte_moves.h"

#include <cstring>

#include "runtime/exports.h"

namespace System {

void MoveBytes(const void* source, void* destination, std::int32_t count) {
  if (count > 0) std::memmove(destination, source, static_cast<std::size_t>(count));
}

void FillBytes(void* destination, std::int32_t count, std::uint8_t value) {
  if (count > 0) std::memset(destination, value, static_cast<std::size_t>(count));
}

void CopyBytesForward(const void* source, void* destination, std::int32_t count) {
  // memmove costs the same as memcpy for disjoint regions and keeps a
  // caller that breaks the no-overlap rule from corrupting memory.
  if (count > 0) std::memmove(destination, source, static_cast<std::size_t>(count));
}

TAVRIL_EXPORT(2320, "MoveBytes", Routine, &MoveBytes);
TAVRIL_EXPORT(2270, "FillBytes", Routine, &FillBytes);
TAVRIL_EXPORT(2348, "CopyBytesForward", Routine, &CopyBytesForward);

}  // namespace System
