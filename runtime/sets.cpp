/*
 * Set primitives on the 32-byte layout. ExpandSet and PackSet convert between a slice and the full
 * form. SetFromLowBits and SetAddRange build sets. The union, difference, intersection and subset
 * routines walk both full sets in four 8-byte lanes. SetAddRange takes its partial-byte masks from
 * a run table built at compile time, and fills whole bytes in between with 0xFF.
 */
#include "runtime/sets.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "runtime/exports.h"

namespace System {

namespace {

// kRunMask[start][length - 1]: bits start .. start + length - 1 of a byte,
// cut at bit 7.
constexpr std::array<std::array<std::uint8_t, 8>, 8> MakeRunMasks() {
  std::array<std::array<std::uint8_t, 8>, 8> t{};
  for (unsigned start = 0; start < 8; ++start)
    for (unsigned length = 1; length <= 8; ++length)
      t[start][length - 1] = static_cast<std::uint8_t>(((1u << length) - 1u) << start);
  return t;
}
constexpr auto kRunMask = MakeRunMasks();

// The word-wise loops below work on 64-bit lanes; memcpy keeps them free
// of alignment assumptions about the caller's sets.
template <class Op>
void CombineSets(unsigned char* destination, const unsigned char* source, Op op) {
  // kSetBytes is 32, a multiple of 8, so four lanes cover the set exactly.
  for (std::uint32_t i = 0; i < kSetBytes; i += 8) {
    std::uint64_t d, s;
    std::memcpy(&d, destination + i, 8);
    std::memcpy(&s, source + i, 8);
    // Each lane is read before it is written, so destination may be source; SetDifference of a set
    // with itself then yields the empty set.
    d = op(d, s);
    std::memcpy(destination + i, &d, 8);
  }
}

}  // namespace

void ExpandSet(const unsigned char* slice, unsigned char* destination, std::uint32_t count,
               std::uint32_t lead) {
  // Clamping lead first keeps kSetBytes - lead from wrapping; lead 30 with count 5 copies only 2
  // bytes.
  lead = std::min(lead, kSetBytes);
  count = std::min(count, kSetBytes - lead);
  unsigned char full[kSetBytes] = {};  // slice and destination may overlap
  std::memcpy(full + lead, slice, count);
  std::memcpy(destination, full, kSetBytes);
}

void PackSet(const unsigned char* set, unsigned char* slice, std::uint32_t count,
             std::uint32_t lead) {
  lead = std::min(lead, kSetBytes);
  std::uint32_t inside = std::min(count, kSetBytes - lead);
  // memmove because slice and set may overlap.
  std::memmove(slice, set + lead, inside);
  // Bytes past the end of the 32-byte layout are zero by definition.
  if (count > inside) std::memset(slice + inside, 0, std::min(count, kSetBytes) - inside);
}

void SetFromLowBits(unsigned char* destination, std::uint32_t value) {
  // The low byte of value comes first, so bit k of value becomes element k for k in 0..31.
  for (int i = 0; i < 4; ++i) destination[i] = static_cast<unsigned char>(value >> (8 * i));
  std::memset(destination + 4, 0, kSetBytes - 4);
}

void SetAddRange(unsigned char* set, std::uint8_t lo, std::uint8_t hi) {
  if (hi < lo) return;
  // Example lo 5, hi 20: bits 5..7 of byte 0 (0xE0), all of byte 1, then bits 0..4 of byte 2
  // (0x1F), which are elements 16..20.
  unsigned first = lo >> 3, last = hi >> 3;
  unsigned startBit = lo & 7u;
  if (first == last) {
    // Within one byte the run length minus one is (hi & 7) - startBit.
    set[first] |= kRunMask[startBit][(hi & 7u) - startBit];
    return;
  }
  set[first] |= kRunMask[startBit][7 - startBit];
  if (last > first + 1) std::memset(set + first + 1, 0xFF, last - first - 1);
  set[last] |= kRunMask[0][hi & 7u];
}

void SetUnion(unsigned char* destination, const unsigned char* source) {
  CombineSets(destination, source, [](std::uint64_t d, std::uint64_t s) { return d | s; });
}

void SetDifference(unsigned char* destination, const unsigned char* source) {
  CombineSets(destination, source, [](std::uint64_t d, std::uint64_t s) { return d & ~s; });
}

void SetIntersection(unsigned char* destination, const unsigned char* source) {
  CombineSets(destination, source, [](std::uint64_t d, std::uint64_t s) { return d & s; });
}

bool SetIsSubset(const unsigned char* a, const unsigned char* b) {
  for (std::uint32_t i = 0; i < kSetBytes; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    // Any bit of a that is missing from b disproves the subset.
    if (x & ~y) return false;
  }
  return true;
}

bool SetEquals(const unsigned char* a, const unsigned char* b) {
  return std::memcmp(a, b, kSetBytes) == 0;
}

TAVRIL_EXPORT(2285, "ExpandSet", Routine, &ExpandSet);
TAVRIL_EXPORT(2219, "PackSet", Routine, &PackSet);
TAVRIL_EXPORT(2272, "SetFromLowBits", Routine, &SetFromLowBits);
TAVRIL_EXPORT(2339, "SetAddRange", Routine, &SetAddRange);
TAVRIL_EXPORT(2207, "SetUnion", Routine, &SetUnion);
TAVRIL_EXPORT(2245, "SetDifference", Routine, &SetDifference);
TAVRIL_EXPORT(2183, "SetIntersection", Routine, &SetIntersection);
TAVRIL_EXPORT(2299, "SetIsSubset", Routine, &SetIsSubset);
TAVRIL_EXPORT(2358, "SetEquals", Routine, &SetEquals);

}  // namespace System
