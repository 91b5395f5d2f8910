// Sets of up to 256 elements: 32 bytes, element e is bit e mod 8 of byte
// e div 8. A set whose base type spans fewer values is stored as a slice:
// count bytes that stand for bytes lead .. lead + count - 1 of the full
// layout, the others being zero.
#pragma once
#include <cstdint>

namespace System {

inline constexpr std::uint32_t kSetBytes = 32;

// A full set value, for C++ callers; the primitives work on its bytes.
struct SetValue {
  unsigned char bytes[kSetBytes] = {};

  bool Contains(std::uint8_t e) const { return (bytes[e >> 3] >> (e & 7)) & 1; }
  void Include(std::uint8_t e) { bytes[e >> 3] = static_cast<unsigned char>(bytes[e >> 3] | (1u << (e & 7))); }
  void Exclude(std::uint8_t e) { bytes[e >> 3] = static_cast<unsigned char>(bytes[e >> 3] & ~(1u << (e & 7))); }
};

// destination (32 bytes) = lead zero bytes, count bytes of slice, zeros up
// to 32. A slice that would reach beyond byte 31 is cut there.
void ExpandSet(const unsigned char* slice, unsigned char* destination, std::uint32_t count,
               std::uint32_t lead);
// slice = count bytes of the 32-byte set from byte lead on (cut at byte 31;
// slice bytes past the cut are zero).
void PackSet(const unsigned char* set, unsigned char* slice, std::uint32_t count,
             std::uint32_t lead);
// Bytes 0 to 3 = value (little-endian), bytes 4 to 31 = 0.
void SetFromLowBits(unsigned char* destination, std::uint32_t value);
// Adds the elements lo..hi; nothing when hi < lo.
void SetAddRange(unsigned char* set, std::uint8_t lo, std::uint8_t hi);
void SetUnion(unsigned char* destination, const unsigned char* source);
void SetDifference(unsigned char* destination, const unsigned char* source);
void SetIntersection(unsigned char* destination, const unsigned char* source);
// True when every element of a is in b.
bool SetIsSubset(const unsigned char* a, const unsigned char* b);
bool SetEquals(const unsigned char* a, const unsigned char* b);

}  // namespace System
