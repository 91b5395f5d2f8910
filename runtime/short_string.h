// Short strings: a length byte followed by up to `Max` characters (CP437).
// A variable of maximum length m occupies m + 1 bytes; every operation
// receives m and never writes beyond it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace System {

// The raw form every primitive works on: the address of the length byte.
using ShortStringPtr = unsigned char*;
using ConstShortStringPtr = const unsigned char*;

template <std::size_t Max = 255>
struct ShortString {
  static_assert(Max >= 1 && Max <= 255, "a short string holds 1 to 255 characters");
  static constexpr std::uint8_t kMax = static_cast<std::uint8_t>(Max);

  unsigned char bytes[Max + 1] = {};

  ShortString() = default;
  ShortString(std::string_view text) { Assign(text); }  // NOLINT: implicit by design

  std::uint8_t Length() const { return bytes[0]; }
  const char* Chars() const { return reinterpret_cast<const char*>(bytes + 1); }
  char* Chars() { return reinterpret_cast<char*>(bytes + 1); }
  std::string_view View() const { return {Chars(), Length()}; }
  ShortStringPtr Raw() { return bytes; }
  ConstShortStringPtr Raw() const { return bytes; }
  static constexpr std::uint8_t Capacity() { return kMax; }

  // Copies text, truncated to the maximum.
  void Assign(std::string_view text) {
    std::size_t n = text.size() < Max ? text.size() : Max;
    std::memcpy(bytes + 1, text.data(), n);
    bytes[0] = static_cast<unsigned char>(n);
  }
  // Appends text, truncated at the maximum.
  void Append(std::string_view text) {
    std::size_t room = Max - bytes[0];
    std::size_t n = text.size() < room ? text.size() : room;
    std::memcpy(bytes + 1 + bytes[0], text.data(), n);
    bytes[0] = static_cast<unsigned char>(bytes[0] + n);
  }
  void Append(char c) {
    if (bytes[0] < Max) bytes[1 + bytes[0]++] = static_cast<unsigned char>(c);
  }
  void Clear() { bytes[0] = 0; }

  bool operator==(std::string_view other) const { return View() == other; }
};

// View of a raw short string.
inline std::string_view ShortView(ConstShortStringPtr s) {
  return {reinterpret_cast<const char*>(s + 1), s[0]};
}

}  // namespace System
