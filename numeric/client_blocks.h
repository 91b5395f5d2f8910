// Work space borrowed from the client's allocation function for the length
// of one call. The blocks go back to the client's release function when the
// holder leaves scope, also when a callback raises or an arithmetic trap
// unwinds the call.
#pragma once
#include <cstdint>
#include <limits>

#include "numeric/numeric.h"

namespace Numeric {

template <int Capacity>
class ClientBlocks {
 public:
  ClientBlocks(NumericAllocate allocate, NumericRelease release)
      : allocate_(allocate), release_(release) {}
  // The client's release function may raise; that is not hidden here.
  ~ClientBlocks() noexcept(false) {
    while (count_ > 0) release_(blocks_[--count_]);
  }
  ClientBlocks(const ClientBlocks&) = delete;
  ClientBlocks& operator=(const ClientBlocks&) = delete;

  // A block of `count` elements of T. The client's allocator must not fail;
  // its result is not tested.
  template <class T>
  T* Take(std::int32_t count) {
    void* block = allocate_(static_cast<std::int32_t>(sizeof(T)) * count);
    blocks_[count_++] = block;
    return static_cast<T*>(block);
  }

 private:
  NumericAllocate allocate_;
  NumericRelease release_;
  void* blocks_[Capacity] = {};
  int count_ = 0;
};

// The largest N whose work vectors of doubles still have a size that the
// allocation function's 32-bit argument can express.
inline constexpr std::int32_t kMaxClientVector = std::numeric_limits<std::int32_t>::max() / 8;

}  // namespace Numeric
