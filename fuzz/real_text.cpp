// links: tavril_runtime
// Real parsing of outside text: the short-string, zero-terminated and
// counted forms must agree, stay inside the text, keep their contract and
// leave the caller's control word as it was; a parsed value formats and
// parses back without error.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/fpu_control.h"
#include "runtime/real_format.h"
#include "runtime/real_parse.h"
#include "runtime/short_string.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint16_t controlWord = System::GetControlWord();
  const char* text = reinterpret_cast<const char*>(data);
  std::size_t stop = 0;
  long double parsed = 0;
  System::ParseReal(text, size, &stop, &parsed);
  if (stop > size) std::abort();

  std::string z(text, size);
  z = z.substr(0, std::strlen(z.c_str()));
  std::int32_t zPosition = -1;
  long double zValue = System::CharsToReal(z.c_str(), &zPosition);
  if (zPosition < 0 || static_cast<std::size_t>(zPosition) > z.size() + 1) std::abort();
  if (zPosition != 0 && zValue != 0) std::abort();

  if (z.size() <= 255) {
    System::ShortString<255> s(z);
    std::int32_t sPosition = -1;
    long double sValue = System::ShortToReal(s.Raw(), &sPosition);
    if (sPosition != zPosition || std::memcmp(&sValue, &zValue, 10) != 0) std::abort();
  }
  // Values at the very top of the range may round up past it in text.
  if (zPosition == 0 && __builtin_fabsl(zValue) < 1e4930L) {
    for (int d = -18; d <= 18; d += 6) {
      System::ShortString<255> back;
      System::RealToShort(zValue, 0, d, back.Raw(), 255);
      std::int32_t position = -1;
      System::ShortToReal(back.Raw(), &position);
      if (position != 0) std::abort();
    }
  }
  if (System::GetControlWord() != controlWord) std::abort();
  return 0;
}
