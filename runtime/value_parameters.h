// Helpers a compiler calls at the entry of a routine to make the local
// copies of its value parameters.
#pragma once
#include <cstddef>
#include <cstdint>

namespace System {

// One entry of a routine's value-parameter list (12 bytes). Offsets are
// relative to the frame base passed to CopyValueParameters: at
// frame + argumentOffset lies the address of the argument, at
// frame + copyOffset the storage of the local copy.
struct ValueParameterEntry {
  std::uint8_t kind;  // ValueParameterKind
  std::uint8_t reserved;
  std::int16_t argumentOffset;
  std::int32_t copyOffset;
  // kind 1: maximum length + 1; kind 2: lead byte in bits 8-15, count in
  // bits 0-7; kinds 3 and 4: byte count.
  std::uint32_t size;
};
static_assert(sizeof(ValueParameterEntry) == 12);

enum ValueParameterKind : std::uint8_t {
  ParamEnd = 0,
  ParamShortString = 1,
  ParamSetSlice = 2,
  ParamRecordWithFixUp = 3,
  ParamBytes = 4,
};

// A kind-3 entry is followed by its fix-up: a byte offset inside the copy
// and the value stored there (an object's method-table reference, hence
// pointer-sized). 12 bytes, unaligned; read with memcpy.
struct ValueParameterFixUp {
  std::uint32_t offset;
  std::uint64_t value;
} __attribute__((packed));
static_assert(sizeof(ValueParameterFixUp) == 12);

// Walks the list up to its end entry (or an unknown kind) and makes every
// copy: a short string with at most size - 1 characters, count set bytes
// from byte lead of the argument, or size plain bytes (then the fix-up).
void CopyValueParameters(const void* descriptors, unsigned char* frame);

// An open-array parameter: the address of the first element and the
// highest index (-1 for an empty array).
struct OpenArrayParameter {
  const void* address;
  std::int32_t highestIndex;
};

// Copies the (highestIndex + 1) * elementSize bytes of the array into
// storage (capacity bytes, provided by the caller) and points the parameter
// at the copy. An array that does not fit is runtime error 202 at the caller
// (the stack-overflow error: the copy has no room).
void CopyOpenArray(OpenArrayParameter* parameter, std::uint32_t elementSize, void* storage,
                   std::size_t capacity);
// The same; kept as its own entry point for compiled code that asks for the
// checked form. Both check the room before they copy.
void CopyOpenArrayChecked(OpenArrayParameter* parameter, std::uint32_t elementSize,
                          void* storage, std::size_t capacity);

}  // namespace System
