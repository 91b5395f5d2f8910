/*
 * Makes the local copies of a routine's value parameters when the routine is entered.
 * CopyValueParameters walks a packed list of 12-byte entries. For each one it reads the argument's
 * address from the frame and writes the copy at another frame offset, in the way the entry's kind
 * asks for. A record entry is followed by a 12-byte fix-up, which the walk consumes before it
 * reads the next entry. Both open-array entry points go through CopyOpenArrayAt. It checks the
 * byte count against the room the caller gave and, if the copy fits, points the parameter at the
 * copy.
 */
#include "runtime/value_parameters.h"

#include <algorithm>
#include <cstring>

#include "runtime/exports.h"
#include "runtime/termination.h"

namespace System {

namespace {

constexpr std::int32_t kStackOverflowError = 202;

// The address is stored unaligned at frame + offset, so it is read with memcpy; the offset may be
// negative.
const unsigned char* ArgumentAt(unsigned char* frame, std::int16_t offset) {
  const unsigned char* argument;
  std::memcpy(&argument, frame + offset, sizeof argument);
  return argument;
}

// Byte count of the copy (an index below -1 counts as an empty array);
// false when it exceeds the room.
bool OpenArrayBytes(const OpenArrayParameter* parameter, std::uint32_t elementSize,
                    std::size_t capacity, std::size_t* bytes) {
  // The index is widened before the 1 is added, so highestIndex = INT32_MAX gives 2^31 elements
  // rather than overflowing. Any index below -1 clamps to 0 elements.
  std::int64_t elements = std::max<std::int64_t>(std::int64_t{parameter->highestIndex} + 1, 0);
  // A 128-bit product cannot wrap even for 2^31 elements of nearly 2^32 bytes, so the comparison
  // with capacity is exact. For example, highestIndex 9 with elementSize 8 gives 80 bytes.
  unsigned __int128 total = static_cast<unsigned __int128>(elements) * elementSize;
  if (total > capacity) return false;
  *bytes = static_cast<std::size_t>(total);
  return true;
}

void CopyOpenArrayAt(OpenArrayParameter* parameter, std::uint32_t elementSize, void* storage,
                     std::size_t capacity, const void* caller) {
  std::size_t bytes = 0;
  if (!OpenArrayBytes(parameter, elementSize, capacity, &bytes))
    TerminateProgram(kStackOverflowError, caller);
  // An empty array reads nothing from its address, yet the parameter is still pointed at the
  // storage.
  if (bytes) std::memmove(storage, parameter->address, bytes);
  parameter->address = storage;
}

}  // namespace

void CopyValueParameters(const void* descriptors, unsigned char* frame) {
  const unsigned char* p = static_cast<const unsigned char*>(descriptors);
  for (;;) {
    ValueParameterEntry entry;
    std::memcpy(&entry, p, sizeof entry);
    p += sizeof entry;
    // The end entry carries no argument, so its offset is never read.
    const unsigned char* argument = entry.kind != ParamEnd ? ArgumentAt(frame, entry.argumentOffset) : nullptr;
    unsigned char* copy = frame + entry.copyOffset;
    switch (entry.kind) {
      case ParamShortString: {
        // Size holds the maximum length + 1, clamped so that size 0 gives 0 characters and
        // anything above 256 gives 255. Example: size 11 allows 10 characters, so a 15-character
        // argument is cut to 10 and the length byte is set to 10.
        std::uint32_t maximum = std::min<std::uint32_t>(std::max<std::uint32_t>(entry.size, 1) - 1, 255);
        std::uint32_t n = std::min<std::uint32_t>(argument[0], maximum);
        std::memmove(copy + 1, argument + 1, n);
        copy[0] = static_cast<unsigned char>(n);
        break;
      }
      case ParamSetSlice: {
        // Both fields are limited so that lead + count never passes 32 bytes, the size of a full
        // set. Example: size 0x0304 copies 4 bytes starting at byte 3 of the argument.
        std::uint32_t lead = std::min<std::uint32_t>((entry.size >> 8) & 0xFF, 32);
        std::uint32_t count = std::min<std::uint32_t>(entry.size & 0xFF, 32 - lead);
        std::memmove(copy, argument + lead, count);
        break;
      }
      case ParamRecordWithFixUp: {
        std::memmove(copy, argument, entry.size);
        ValueParameterFixUp fix;
        // The fix-up is consumed even when its offset falls outside the copy; otherwise the next
        // entry would be read from inside it.
        std::memcpy(&fix, p, sizeof fix);
        p += sizeof fix;
        // Only a fix-up that lies inside the copy is stored.
        if (std::uint64_t{fix.offset} + sizeof fix.value <= entry.size)
          std::memcpy(copy + fix.offset, &fix.value, sizeof fix.value);
        break;
      }
      case ParamBytes:
        std::memmove(copy, argument, entry.size);
        break;
      default:  // the end entry, or a kind this runtime does not know
        return;
    }
  }
}

// The function is kept out of line so that __builtin_return_address(0) yields the compiled caller
// and not an inlined site.
__attribute__((noinline)) void CopyOpenArray(OpenArrayParameter* parameter,
                                             std::uint32_t elementSize, void* storage,
                                             std::size_t capacity) {
  CopyOpenArrayAt(parameter, elementSize, storage, capacity, __builtin_return_address(0));
}

__attribute__((noinline)) void CopyOpenArrayChecked(OpenArrayParameter* parameter,
                                                    std::uint32_t elementSize, void* storage,
                                                    std::size_t capacity) {
  CopyOpenArrayAt(parameter, elementSize, storage, capacity, __builtin_return_address(0));
}

TAVRIL_EXPORT(2231, "CopyValueParameters", Routine, &CopyValueParameters);
TAVRIL_EXPORT(2235, "CopyOpenArray", Routine, &CopyOpenArray);
TAVRIL_EXPORT(2302, "CopyOpenArrayChecked", Routine, &CopyOpenArrayChecked);

}  // namespace System
