/*
 * FormatToBuffer scans the format once. It copies literal runs up to each '%' and parses each
 * directive's index, '-' flag, width and precision. The addressed argument is converted into a
 * local area: integers and pointers are written backwards from the area's end, and floats go
 * through FloatToBuffer. Strings are read in place, and a character is copied into the area. The
 * result is then padded with spaces to the width. Output clips every write to the remaining
 * capacity, and the loop stops once it is full. The argument index persists across directives:
 * "index:" resets it, and each directive or "*" advances it. The other entry points wrap
 * FormatToBuffer for short strings and zero-terminated buffers.
 */
#include "sysutils/format.h"

#include <algorithm>
#include <cstring>

#include "runtime/exports.h"
#include "sysutils/convert_errors.h"
#include "sysutils/float_text.h"
#include "sysutils/national_settings.h"

namespace SysUtils {

namespace {

// As uint32 this is above 18 and 16. Float directives therefore take their defaults, integers get
// no zero padding, and strings keep their whole length.
constexpr std::uint32_t kNoPrecision = 0xFFFFFFFFu;
constexpr std::int32_t kNumberLimit = 0x7FFFFFFF;  // directive numbers saturate here
constexpr std::uint32_t kInvalidFormat = 65440;
constexpr std::uint32_t kNoArgument = 65441;
// A quoted directive is cut to this many characters.
constexpr std::int32_t kQuotedDirectiveLimit = 31;

// Two characters for each value 0..99, so DecimalDigits writes two digits per division.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Room for one converted number: 16 hexadecimal digits of a pointer, or
// 15 zero-padded digits and a sign.
constexpr std::int32_t kNumberArea = 24;

// Decimal digits of v ending just before `end`; returns the first.
char* DecimalDigits(std::uint32_t v, char* end) {
  // 1234 writes pair "34" first and then "12", with v = 12 falling to the two-digit branch.
  while (v >= 100) {
    std::uint32_t pair = v % 100;
    v /= 100;
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * pair, 2);
  }
  if (v >= 10) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * v, 2);
  } else {
    *--end = static_cast<char>('0' + v);
  }
  return end;
}

char* HexDigits(std::uint64_t v, char* end) {
  // The do-while makes zero write "0".
  do {
    *--end = kHexDigits[v & 15];
    v >>= 4;
  } while (v != 0);
  return end;
}

// Zero-pads the digits [first, end) on the left to precision digits when
// the precision is below 16.
char* PadDigits(char* first, const char* end, std::uint32_t precision) {
  // "%.5d" of 42 gives "00042". A precision of 16 or more, kNoPrecision included, adds nothing.
  if (precision < 16) {
    const char* target = end - precision;
    while (first > target) *--first = '0';
  }
  return first;
}

[[noreturn]] void FailDirective(std::uint32_t resourceId, const char* start, std::int32_t length) {
  System::ShortString<kQuotedDirectiveLimit> quoted;
  // At most 31 characters of the directive are quoted as the single message argument, which is why
  // lastIndex is 0.
  quoted.Assign(std::string_view(start, static_cast<std::size_t>(std::min(length, kQuotedDirectiveLimit))));
  FormatArgument argument = ShortStringArgument(quoted.Raw());
  RaiseConvertErrorFormatted(resourceId, &argument, 0);
}

// A writer clipped to the capacity. Put and Fill cut a piece that does not fit instead of
// overflowing.
class Output {
 public:
  Output(char* buffer, std::int32_t capacity) : out_(buffer), room_(capacity) {}
  bool Full() const { return room_ == 0; }
  std::int32_t Written() const { return written_; }
  void Put(const char* text, std::int32_t count) {
    std::int32_t n = std::min(count, room_);
    std::memcpy(out_ + written_, text, static_cast<std::size_t>(n));
    written_ += n;
    room_ -= n;
  }
  void Fill(std::int32_t count) {
    std::int32_t n = std::min(count, room_);
    std::memset(out_ + written_, ' ', static_cast<std::size_t>(n));
    written_ += n;
    room_ -= n;
  }

 private:
  char* out_;
  std::int32_t room_;
  std::int32_t written_ = 0;
};

}  // namespace

std::int32_t FormatToBuffer(char* buffer, std::int32_t capacity, const char* format,
                            std::int32_t formatLength, const FormatArgument* arguments,
                            std::int32_t lastIndex) {
  // Nothing is written for a non-positive capacity or an empty format.
  if (capacity <= 0 || formatLength <= 0) return 0;
  Output output(buffer, capacity);
  const char* const end = format + formatLength;
  const char* f = format;
  std::int32_t next = 0;  // index of the next argument

  // "*": the next argument's value when it is an integer, else 0; the
  // argument is consumed when there is one.
  auto takeStar = [&]() -> std::int32_t {
    // "*" with no argument left gives 0 instead of failing.
    if (next < 0 || next > lastIndex) return 0;
    const FormatArgument& a = arguments[next++];
    return a.tag == ArgInteger ? a.value.integer : 0;
  };
  // A run of digits (saturating) or "*"; *present tells whether either was there.
  auto number = [&](bool* present) -> std::int32_t {
    if (*f == '*') {
      ++f;
      *present = true;
      return takeStar();
    }
    std::int32_t v = 0;
    *present = false;
    while (f < end && *f >= '0' && *f <= '9') {
      std::int32_t digit = *f++ - '0';
      // Saturates instead of overflowing: "99999999999" gives 2147483647.
      v = v > (kNumberLimit - digit) / 10 ? kNumberLimit : v * 10 + digit;
      *present = true;
    }
    return v;
  };

  while (f < end && !output.Full()) {
    if (*f != '%') {
      // Each literal run is copied with a single Put.
      const void* percent = std::memchr(f, '%', static_cast<std::size_t>(end - f));
      const char* stop = percent ? static_cast<const char*>(percent) : end;
      output.Put(f, static_cast<std::int32_t>(stop - f));
      f = stop;
      continue;
    }
    const char* const start = f++;
    // A lone '%' at the end of the format is dropped.
    if (f == end) break;
    if (*f == '%') {
      output.Put("%", 1);
      ++f;
      continue;
    }
    bool left = false;
    std::int32_t width = 0;
    std::uint32_t precision = kNoPrecision;
    // The loop allows an "index:" before the '-' and width. "%1:-5d" sets next to 1, continues,
    // and then reads '-' and width 5.
    for (;;) {
      if (*f == '-') {
        left = true;
        if (++f == end) return output.Written();
      }
      bool present = false;
      std::int32_t v = number(&present);
      if (f == end) return output.Written();
      if (*f == ':') {
        next = v;
        if (++f == end) return output.Written();
        continue;
      }
      // The width changes only when digits or "*" were there.
      if (present) width = v;
      break;
    }
    if (*f == '.') {
      if (++f == end) return output.Written();
      bool present = false;
      // A '.' with no number gives precision 0, so "%.s" writes nothing.
      precision = static_cast<std::uint32_t>(number(&present));
      if (f == end) return output.Written();
    }
    // OR-ing 0x20 lower-cases letters, so "%D" matches 'd'.
    const char type = static_cast<char>(*f++ | 0x20);
    const std::int32_t directiveLength = static_cast<std::int32_t>(f - start);
    // Checked after any index and "*" arguments were taken.
    if (next < 0 || next > lastIndex) FailDirective(kNoArgument, start, directiveLength);
    const FormatArgument& argument = arguments[next++];

    char area[kFloatTextCapacity > kNumberArea ? kFloatTextCapacity : kNumberArea];
    const char* text = area;
    std::int32_t length = 0;
    bool valid = true;
    switch (type) {
      case 'd':
      case 'u':
      case 'x': {
        if (argument.tag != ArgInteger) {
          valid = false;
          break;
        }
        char* areaEnd = area + kNumberArea;
        const std::int32_t value = argument.value.integer;
        // 'u' and 'x' read the bits as unsigned: -1 gives "4294967295" and "FFFFFFFF".
        const bool negative = type == 'd' && value < 0;
        std::uint32_t magnitude = static_cast<std::uint32_t>(value);
        // Unsigned negation keeps the minimum int32 whole: 0x80000000 gives "2147483648".
        if (negative) magnitude = 0u - magnitude;
        char* first = type == 'x' ? HexDigits(magnitude, areaEnd) : DecimalDigits(magnitude, areaEnd);
        first = PadDigits(first, areaEnd, precision);
        // The sign goes before the zero padding: "%.4d" of -7 gives "-0007".
        if (negative) *--first = '-';
        text = first;
        length = static_cast<std::int32_t>(areaEnd - first);
        break;
      }
      case 'p': {
        if (argument.tag != ArgPointer) {
          valid = false;
          break;
        }
        char* areaEnd = area + kNumberArea;
        const std::uint64_t address = reinterpret_cast<std::uintptr_t>(argument.value.pointer);
        char* first = HexDigits(address, areaEnd);
        // Exactly 8 digits, or 16 for an address beyond 32 bits.
        const char* target = areaEnd - (address > 0xFFFFFFFFu ? 16 : 8);
        while (first > target) *--first = '0';
        text = first;
        length = static_cast<std::int32_t>(areaEnd - first);
        break;
      }
      case 's':
        if (argument.tag == ArgShortString) {
          const unsigned char* s = argument.value.shortString;
          if (s != nullptr) {
            text = reinterpret_cast<const char*>(s + 1);
            // The length byte is capped by precision. A nil string leaves the text empty.
            length = static_cast<std::int32_t>(std::min<std::uint32_t>(s[0], precision));
          }
        } else if (argument.tag == ArgZeroTerminated) {
          const char* s = argument.value.zeroTerminated;
          if (s != nullptr) {
            text = s;
            // strnlen stops at the precision, so the string need not be terminated within it.
            std::size_t limit = std::min<std::size_t>(precision, 0x7FFFFFFF);
            length = static_cast<std::int32_t>(strnlen(s, limit));
          }
        } else if (argument.tag == ArgChar) {
          area[0] = static_cast<char>(argument.value.character);
          length = 1;
        } else {
          valid = false;
        }
        break;
      case 'e':
      case 'f':
      case 'g':
      case 'n':
      case 'm': {
        if (argument.tag != ArgExtended && argument.tag != ArgCurrency) {
          valid = false;
          break;
        }
        const TFloatValue valueType = argument.tag == ArgCurrency ? fvCurrency : fvExtended;
        const void* value = argument.value.pointer;
        TFloatFormat floatFormat;
        std::int32_t floatPrecision;
        std::int32_t digits;
        if (type == 'e' || type == 'g') {
          floatFormat = type == 'e' ? ffExponent : ffGeneral;
          // A precision of 0 or 1 is raised to 2 by FloatToBuffer. Three exponent digits are used.
          floatPrecision = precision <= 18 ? static_cast<std::int32_t>(precision) : 15;
          digits = 3;
        } else {
          floatFormat = type == 'f' ? ffFixed : type == 'n' ? ffNumber : ffCurrency;
          floatPrecision = 18;
          // With no precision, 'm' uses CurrencyDigits and 'f' and 'n' use 2: "%f" of 2.5 gives
          // "2.50" and "%.3f" gives "2.500".
          digits = precision <= 18 ? static_cast<std::int32_t>(precision)
                                   : type == 'm' ? CurrencyDigits : 2;
        }
        length = FloatToBuffer(area, value, valueType, floatFormat, floatPrecision, digits);
        break;
      }
      default:
        valid = false;
    }
    if (!valid) FailDirective(kInvalidFormat, start, directiveLength);

    // "%-5d" of 42 gives "42   ". Without '-', the spaces come first. A text longer than the width
    // is never cut.
    if (width > length) {
      if (left) {
        output.Put(text, length);
        output.Fill(width - length);
      } else {
        output.Fill(width - length);
        output.Put(text, length);
      }
    } else {
      output.Put(text, length);
    }
  }
  return output.Written();
}

void FormatInto(System::ShortStringPtr destination, std::int32_t maximum,
                System::ConstShortStringPtr format, const FormatArgument* arguments,
                std::int32_t lastIndex) {
  // Formatting into a local buffer first lets the destination be the format itself and leaves it
  // untouched when a directive raises.
  char text[255];
  std::int32_t count = FormatToBuffer(text, std::clamp(maximum, 0, 255),
                                      reinterpret_cast<const char*>(format + 1), format[0], arguments,
                                      lastIndex);
  std::memcpy(destination + 1, text, static_cast<std::size_t>(count));
  destination[0] = static_cast<unsigned char>(count);
}

System::ShortString<255> Format(System::ConstShortStringPtr format, const FormatArgument* arguments,
                                std::int32_t lastIndex) {
  return Format(System::ShortView(format), arguments, lastIndex);
}

System::ShortString<255> Format(std::string_view format, const FormatArgument* arguments,
                                std::int32_t lastIndex) {
  System::ShortString<255> result;
  const std::int32_t length = static_cast<std::int32_t>(std::min<std::size_t>(format.size(), 0x7FFFFFFF));
  result.bytes[0] = static_cast<unsigned char>(
      FormatToBuffer(result.Chars(), 255, format.data(), length, arguments, lastIndex));
  return result;
}

char* FormatZeroTerminated(char* buffer, const char* format, const FormatArgument* arguments,
                           std::int32_t lastIndex) {
  const std::int32_t length = static_cast<std::int32_t>(std::min<std::size_t>(std::strlen(format), 0x7FFFFFFF));
  // The terminator goes right after the count written. The capacity of 0x7FFFFFFF leaves the
  // length to the caller's buffer.
  buffer[FormatToBuffer(buffer, 0x7FFFFFFF, format, length, arguments, lastIndex)] = '\0';
  return buffer;
}

char* FormatZeroTerminatedLimited(char* buffer, std::int32_t maximum, const char* format,
                                  const FormatArgument* arguments, std::int32_t lastIndex) {
  const std::int32_t length = static_cast<std::int32_t>(std::min<std::size_t>(std::strlen(format), 0x7FFFFFFF));
  // A negative maximum counts as 0, so only the zero is written.
  buffer[FormatToBuffer(buffer, std::max(maximum, 0), format, length, arguments, lastIndex)] = '\0';
  return buffer;
}

using ShortFormat = System::ShortString<255> (*)(System::ConstShortStringPtr, const FormatArgument*,
                                                 std::int32_t);

TAVRIL_EXPORT(1756, "FormatToBuffer", Routine, &FormatToBuffer);
TAVRIL_EXPORT(1743, "FormatInto", Routine, &FormatInto);
// The cast picks the short-string overload among the Format functions.
TAVRIL_EXPORT(1673, "Format", Routine, static_cast<ShortFormat>(&Format));
TAVRIL_EXPORT(1742, "FormatZeroTerminated", Routine, &FormatZeroTerminated);
TAVRIL_EXPORT(1790, "FormatZeroTerminatedLimited", Routine, &FormatZeroTerminatedLimited);

}  // namespace SysUtils
