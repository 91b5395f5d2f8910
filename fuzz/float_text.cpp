// links: tavril_sysutils
// Picture formats and float parsing on outside text: a picture never
// writes beyond its capacity, the short-string forms stay within 255
// characters, over-long pictures raise only EConvertError, the parser
// agrees between its zero-terminated and counted forms, and a parsed value
// prints and parses back. The caller's control word stays as it was.
//
// Input: one selector byte, 10 bytes of an extended value, 8 bytes of a
// currency value, then the text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/exception_blocks.h"
#include "runtime/fpu_control.h"
#include "sysutils/exceptions.h"
#include "sysutils/float_parse.h"
#include "sysutils/float_text.h"
#include "sysutils/picture_format.h"
#include "sysutils/sysutils_initialization.h"

namespace {

constexpr std::size_t kGuard = 16;

void CheckPicture(const char* picture, const void* value, SysUtils::TFloatValue type, std::int32_t capacity) {
  static char buffer[kGuard + 4096 + kGuard];
  std::memset(buffer, 0x5A, sizeof buffer);
  std::int32_t n = SysUtils::FloatPictureToBuffer(buffer + kGuard, capacity, value, type, picture);
  if (n < 0 || n > capacity) std::abort();
  for (std::size_t i = 0; i < kGuard; ++i)
    if (buffer[i] != 0x5A || buffer[kGuard + static_cast<std::size_t>(capacity) + i] != 0x5A) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SysUtils::InitializeSysUtils();
  const std::uint16_t controlWord = System::GetControlWord();
  if (size < 19) return 0;
  const std::uint8_t selector = data[0];
  alignas(16) long double extended = 0;
  std::memcpy(&extended, data + 1, 10);
  SysUtils::Currency currency;
  std::memcpy(&currency, data + 11, 8);
  const std::string text(reinterpret_cast<const char*>(data + 19), size - 19);
  const std::string zeroTerminated = text.substr(0, std::strlen(text.c_str()));

  // Pictures with both value types and a capacity from the selector.
  const std::int32_t capacity = (selector & 1) ? 4096 : selector >> 1;
  CheckPicture(zeroTerminated.c_str(), &extended, SysUtils::fvExtended, capacity);
  CheckPicture(zeroTerminated.c_str(), &currency, SysUtils::fvCurrency, capacity);
  if (text.size() <= 255) {
    System::ShortString<255> picture(text);
    System::TryExcept(
        [&] {
          System::ShortString<255> a = SysUtils::FloatPictureText(picture.Raw(), extended);
          System::ShortString<255> b = SysUtils::CurrencyPictureText(picture.Raw(), currency);
          if (text.size() > 223) std::abort();  // must have raised
          (void)a;
          (void)b;
        },
        [&](System::TObject* e) {
          if (!e->IsInstanceOf(&SysUtils::EConvertError::ClassRecord) || text.size() <= 223) std::abort();
        });
  }

  // Parsing: both forms agree; a parsed value prints and parses back.
  long double parsed = 0, counted = 0;
  const bool ok = SysUtils::ParseFloatBuffer(zeroTerminated.c_str(), &parsed, SysUtils::fvExtended);
  const bool okCounted =
      SysUtils::ParseFloatCounted(zeroTerminated.data(), zeroTerminated.size(), &counted, SysUtils::fvExtended);
  if (ok != okCounted || (ok && std::memcmp(&parsed, &counted, 10) != 0)) std::abort();
  if (ok && __builtin_fabsl(parsed) < 1e4900L) {
    System::ShortString<255> back = SysUtils::FloatTextFormatted(parsed, SysUtils::ffExponent, 18, 4);
    long double again = 0;
    std::string backText(back.View());
    if (!SysUtils::ParseFloatBuffer(backText.c_str(), &again, SysUtils::fvExtended)) std::abort();
  }
  SysUtils::Currency money = 0;
  SysUtils::ParseFloatBuffer(zeroTerminated.c_str(), &money, SysUtils::fvCurrency);
  if (System::GetControlWord() != controlWord) std::abort();
  return 0;
}
