// Block moves and fills that compiled code calls for assignments of
// records, arrays and sets. A count of 0 or less does nothing.
#pragma once
#include <cstdint>

namespace System {

// Copies count bytes; correct for overlapping regions.
void MoveBytes(const void* source, void* destination, std::int32_t count);
// Fills count bytes with value.
void FillBytes(void* destination, std::int32_t count, std::uint8_t value);
// Copies count bytes for regions that do not overlap. Overlapping regions
// are copied as MoveBytes would copy them, never with undefined results.
void CopyBytesForward(const void* source, void* destination, std::int32_t count);

}  // namespace System
