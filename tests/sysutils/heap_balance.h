// The heap's used bytes (chunk bytes minus free bytes over all chunks), to
// check that an operation allocates or releases exactly what it should.
#pragma once
#include <cstdint>

#include "runtime/heap.h"

namespace SysUtilsTest {

inline std::int64_t HeapBytesInUse() {
  std::int64_t used = 0;
  System::WalkHeapChunks(
      [](const System::HeapChunkView& v, void* context) {
        *static_cast<std::int64_t*>(context) +=
            static_cast<std::int64_t>(v.chunkSize) - System::kHeapChunkHeader - v.freeBytes;
      },
      &used);
  return used;
}

}  // namespace SysUtilsTest
