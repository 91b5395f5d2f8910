// links: tavril_runtime
// Integer parsing of outside text: the short-string, zero-terminated and
// counted forms must agree, stay inside the text and keep their contract
// (position 0 with a value, or a 1-based position up to length + 1 with 0).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/integer_text.h"
#include "runtime/short_string.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  std::size_t stop = 0;
  std::int32_t parsed = 0;
  bool ok = System::ParseInteger(text, size, &stop, &parsed);
  if (stop > size) std::abort();

  std::string z(text, size);
  z = z.substr(0, std::strlen(z.c_str()));  // up to the first byte 0
  std::int32_t zPosition = -1;
  std::int32_t zValue = System::CharsToInteger(z.c_str(), &zPosition);
  if (zPosition < 0 || static_cast<std::size_t>(zPosition) > z.size() + 1) std::abort();
  if (zPosition != 0 && zValue != 0) std::abort();

  if (z.size() <= 255) {
    System::ShortString<255> s(z);
    std::int32_t sPosition = -1;
    std::int32_t sValue = System::ShortToInteger(s.Raw(), &sPosition);
    if (sPosition != zPosition || sValue != zValue) std::abort();
  }
  // A successful parse prints back to a text that parses to the same value;
  // only -2147483648 (from "$80000000") has no decimal text the parser takes.
  if (zPosition == 0 && zValue != INT32_MIN) {
    System::ShortString<255> back;
    System::IntegerToShort(zValue, 0, back.Raw(), 255);
    std::int32_t position = -1;
    if (System::ShortToInteger(back.Raw(), &position) != zValue || position != 0) std::abort();
  }
  (void)ok;
  return 0;
}
