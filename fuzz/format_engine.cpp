// links: tavril_sysutils
// The format engine on random formats and argument lists: it never writes
// outside its capacity, never reads outside its arguments, always ends,
// raises nothing but EConvertError, and leaves the caller's control word
// as it was.
//
// Input: capacity byte, argument count byte, then per argument a tag byte
// and 10 payload bytes, then the format.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runtime/exception_blocks.h"
#include "runtime/fpu_control.h"
#include "sysutils/exceptions.h"
#include "sysutils/format.h"
#include "sysutils/sysutils_initialization.h"

namespace {

constexpr std::size_t kMaxArguments = 8;
constexpr std::size_t kPayload = 10;
constexpr std::size_t kGuard = 16;

struct Storage {
  alignas(16) long double extended[kMaxArguments];
  std::int64_t currency[kMaxArguments];
  unsigned char shortStrings[kMaxArguments][kPayload];
  char zeroTerminated[kMaxArguments][kPayload + 1];
};

SysUtils::FormatArgument MakeArgument(std::uint8_t tag, const std::uint8_t* p, std::size_t k, Storage& s) {
  SysUtils::FormatArgument a{};
  a.tag = tag;
  std::memcpy(&a.value.word, p, 8);
  switch (tag) {
    case SysUtils::ArgExtended:
      std::memcpy(&s.extended[k], p, 10);
      a.value.extended = &s.extended[k];
      break;
    case SysUtils::ArgCurrency:
      std::memcpy(&s.currency[k], p, 8);
      a.value.currency = &s.currency[k];
      break;
    case SysUtils::ArgShortString:
      // A length byte of at most 9 and the characters after it; 0xFF: nil.
      s.shortStrings[k][0] = static_cast<unsigned char>(p[0] % kPayload);
      std::memcpy(&s.shortStrings[k][1], p + 1, kPayload - 1);
      a.value.shortString = p[0] == 0xFF ? nullptr : s.shortStrings[k];
      break;
    case SysUtils::ArgZeroTerminated:
      std::memcpy(s.zeroTerminated[k], p + 1, kPayload - 1);
      s.zeroTerminated[k][kPayload - 1] = '\0';
      a.value.zeroTerminated = p[0] == 0xFF ? nullptr : s.zeroTerminated[k];
      break;
    default:
      break;  // the raw word: integers, characters, pointers and unknown tags
  }
  return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SysUtils::InitializeSysUtils();
  const std::uint16_t controlWord = System::GetControlWord();
  if (size < 2) return 0;
  const std::int32_t capacity = data[0] == 0xFF ? 0x7FFFFFFF : data[0];
  const std::size_t count = data[1] % (kMaxArguments + 1);
  std::size_t offset = 2;
  Storage storage{};
  SysUtils::FormatArgument arguments[kMaxArguments];
  std::size_t made = 0;
  for (; made < count && offset + 1 + kPayload <= size; ++made, offset += 1 + kPayload)
    arguments[made] = MakeArgument(data[offset] & 15, data + offset + 1, made, storage);
  const char* format = reinterpret_cast<const char*>(data + offset);
  const std::int32_t formatLength = static_cast<std::int32_t>(size - offset);

  // Unlimited capacity: the text is at most the format's length plus what
  // its directives write, and every directive writes at most its width
  // (bounded by the input here) or its converted text.
  static char buffer[kGuard + (1 << 20) + kGuard];
  const std::size_t room = data[0] == 0xFF ? sizeof buffer - 2 * kGuard : static_cast<std::size_t>(capacity);
  std::memset(buffer, 0xA5, kGuard);
  std::memset(buffer + kGuard + room, 0xA5, kGuard);
  std::int32_t written = -1;
  bool raised = false;
  System::TryExcept(
      [&] {
        // Widths beyond what fits the test buffer are for the capped runs only.
        const std::int32_t limit = data[0] == 0xFF ? static_cast<std::int32_t>(room) : capacity;
        written = SysUtils::FormatToBuffer(buffer + kGuard, limit, format, formatLength, arguments,
                                           static_cast<std::int32_t>(made) - 1);
      },
      [&](System::TObject* e) {
        raised = true;
        if (!e->IsInstanceOf(&SysUtils::EConvertError::ClassRecord)) std::abort();
      });
  if (!raised && (written < 0 || static_cast<std::size_t>(written) > room)) std::abort();
  for (std::size_t i = 0; i < kGuard; ++i)
    if (static_cast<std::uint8_t>(buffer[i]) != 0xA5 || static_cast<std::uint8_t>(buffer[kGuard + room + i]) != 0xA5)
      std::abort();
  if (System::GetControlWord() != controlWord) std::abort();
  return 0;
}
