/*
 * Formats long double and Currency values through multi-section picture strings. SplitSections
 * cuts the picture into sections, the value's zeroness and sign choose one, and Scan measures its
 * placeholders into a Layout. FloatDecimalDigits then supplies the rounded digits, and the main
 * loop walks the section again, writing literals, digits, separators and an exponent through a
 * bounded Output. Anything the picture cannot show falls back to the general float text. The
 * ShortString wrappers first copy the length-prefixed picture into a zero-terminated buffer.
 */
#include "sysutils/picture_format.h"

#include <algorithm>
#include <cstring>

#include "runtime/exports.h"
#include "sysutils/convert_errors.h"
#include "sysutils/float_text.h"
#include "sysutils/national_settings.h"

namespace SysUtils {

namespace {

constexpr std::uint32_t kPictureTooLong = 65448;
constexpr std::int32_t kPictureLimit = 223;
constexpr std::int32_t kExponentDigitsLimit = 4;

struct Section {
  const char* begin = nullptr;
  const char* end = nullptr;
  bool Empty() const { return begin == end; }
};

// Position just after the quoted text that starts at p (at its quote), or
// the end when the quote is not closed.
const char* SkipQuoted(const char* p, const char* end) {
  const char quote = *p++;
  while (p < end && *p != quote) ++p;
  // Returning end for an unclosed quote makes the rest of the section literal text.
  return p < end ? p + 1 : end;
}

// Splits the picture into up to three sections.
void SplitSections(const char* picture, Section sections[3]) {
  const char* end = picture + std::strlen(picture);
  const char* p = picture;
  int index = 0;
  sections[0].begin = p;
  while (p < end) {
    if (*p == '\'' || *p == '"') {
      p = SkipQuoted(p, end);
    } else if (*p == ';') {
      sections[index].end = p;
      // Text after a third ';' is ignored, since the third section's end has already been set.
      if (++index == 3) return;
      sections[index].begin = ++p;
    } else {
      ++p;
    }
  }
  // Sections that are never reached keep a nil begin and end, which Empty reports as empty.
  sections[index].end = end;
}

bool IsExponentMark(const char* p, const char* end) {
  return (*p == 'E' || *p == 'e') && p + 1 < end && (p[1] == '+' || p[1] == '-');
}

// Counts taken over the '0' and '#' placeholders of one section. For "#,##0.00", placeholders is
// 6, beforePoint 4, firstZero 3 and afterLastZero 6.
struct Layout {
  std::int32_t placeholders = 0;    // p
  std::int32_t beforePoint = -1;    // d
  std::int32_t firstZero = -1;      // f
  std::int32_t afterLastZero = -1;  // l
  bool thousands = false;
  bool scientific = false;
};

Layout Scan(const Section& section) {
  Layout layout;
  const char* p = section.begin;
  while (p < section.end) {
    const char c = *p;
    if (c == '\'' || c == '"') {
      p = SkipQuoted(p, section.end);
      continue;
    }
    if (c == '0' || c == '#') {
      if (c == '0') {
        if (layout.firstZero < 0) layout.firstZero = layout.placeholders;
        layout.afterLastZero = layout.placeholders + 1;
      }
      ++layout.placeholders;
    } else if (c == '.') {
      if (layout.beforePoint < 0) layout.beforePoint = layout.placeholders;
    } else if (c == ',') {
      layout.thousands = true;
    } else if (IsExponentMark(p, section.end)) {
      layout.scientific = true;
      // The exponent's '0's are stepped over here so that they are not counted as digit
      // placeholders.
      p += 2;
      while (p < section.end && *p == '0') ++p;
      continue;
    }
    ++p;
  }
  // With no '.', every placeholder is an integer place, and no '0' leaves no mandatory digits on
  // either side.
  if (layout.beforePoint < 0) layout.beforePoint = layout.placeholders;
  // Without a "0" nothing is mandatory.
  if (layout.firstZero < 0) layout.firstZero = layout.placeholders;
  if (layout.afterLastZero < 0) layout.afterLastZero = 0;
  return layout;
}

class Output {
 public:
  // A negative capacity is clamped to 0, so every Put then writes nothing.
  Output(char* buffer, std::int32_t capacity) : out_(buffer), room_(std::max(capacity, 0)) {}
  void Put(char c) {
    if (room_ > 0) {
      out_[written_++] = c;
      --room_;
    }
  }
  void Put(const char* text, std::int32_t count) {
    std::int32_t n = std::min(count, room_);
    std::memcpy(out_ + written_, text, static_cast<std::size_t>(n));
    written_ += n;
    room_ -= n;
  }
  std::int32_t Written() const { return written_; }

 private:
  char* out_;
  std::int32_t room_;
  std::int32_t written_ = 0;
};

std::int32_t GeneralFallback(char* buffer, std::int32_t capacity, const void* value,
                             TFloatValue valueType) {
  char text[kFloatTextCapacity];
  // Uses the general format with precision 15. It serves both empty pictures and values that the
  // picture cannot show.
  std::int32_t count = FloatToBuffer(text, value, valueType, ffGeneral, 15, 0);
  Output out(buffer, capacity);
  out.Put(text, count);
  return out.Written();
}

bool IsZero(const void* value, TFloatValue valueType) {
  if (valueType == fvCurrency) {
    Currency c;
    std::memcpy(&c, value, sizeof c);
    return c == 0;
  }
  unsigned char raw[10];
  std::memcpy(raw, value, sizeof raw);
  std::uint64_t significand;
  std::memcpy(&significand, raw, 8);
  // The value counts as zero when both the 8-byte significand and the 15-bit exponent of the
  // 10-byte extended layout are 0. Masking off the sign bit makes negative zero count as zero too.
  return significand == 0 && (raw[8] | ((raw[9] & 0x7F) << 8)) == 0;
}

bool IsNegative(const void* value, TFloatValue valueType) {
  if (valueType == fvCurrency) {
    Currency c;
    std::memcpy(&c, value, sizeof c);
    return c < 0;
  }
  return (static_cast<const unsigned char*>(value)[9] & 0x80) != 0;
}

// Section 3 for zero, falling back to section 1; -1 when both are empty.
int ZeroSection(const Section sections[3]) {
  if (!sections[2].Empty()) return 2;
  return sections[0].Empty() ? -1 : 0;
}

}  // namespace

std::int32_t FloatPictureToBuffer(char* buffer, std::int32_t capacity, const void* value,
                                  TFloatValue valueType, const char* picture) {
  Section sections[3];
  SplitSections(picture, sections);
  int chosen;
  // Zero is tested before sign, so negative zero takes the zero section.
  if (IsZero(value, valueType)) chosen = 2;
  else if (IsNegative(value, valueType)) chosen = 1;
  else chosen = 0;
  // An empty negative or zero section falls back to the first section. When the first section is
  // also empty, the general text is used.
  if (sections[chosen].Empty()) chosen = 0;
  if (sections[0].Empty() && chosen == 0) return GeneralFallback(buffer, capacity, value, valueType);

  Layout layout = Scan(sections[chosen]);
  TFloatDigits r;
  // Scientific pictures pass the placeholder count with 9999. Fixed pictures pass 18 with the
  // number of placeholders after the point, which is 2 for "#,##0.00".
  if (layout.scientific)
    FloatDecimalDigits(&r, value, valueType, layout.placeholders, 9999);
  else
    FloatDecimalDigits(&r, value, valueType, 18, layout.placeholders - layout.beforePoint);
  // Infinity, NaN, and an extended value whose Exponent exceeds 18 in a fixed picture are written
  // in general format instead.
  if (r.Exponent == kDigitsInfinite || r.Exponent == kDigitsNotANumber ||
      (valueType == fvExtended && r.Exponent > 18 && !layout.scientific))
    return GeneralFallback(buffer, capacity, value, valueType);
  // When the rounded digits are empty, the value is shown by the zero section if one exists. The
  // layout is rescanned only when that changes the section.
  if (r.Digits[0] == '\0') {  // rounds to zero
    int zero = ZeroSection(sections);
    if (zero < 0) return GeneralFallback(buffer, capacity, value, valueType);
    if (zero != chosen) {
      chosen = zero;
      layout = Scan(sections[chosen]);
    }
  }

  const std::int32_t d = layout.beforePoint;
  // For "#,##0.00", d of 4 and firstZero of 3 give one mandatory integer digit, and afterLastZero
  // of 6 gives two mandatory decimals.
  const std::int32_t mandatoryInteger = std::max(d - layout.firstZero, 0);
  const std::int32_t mandatoryDecimals = std::max(layout.afterLastZero - d, 0);
  // position counts down the place of the next digit: 1 is the last digit before the point and 0
  // the first after it. surplus is Exponent minus d. Above 0, the first placeholder writes the
  // extra integer digits; below 0, that many leading placeholders are skipped.
  std::int32_t position = layout.scientific ? d : std::max<std::int32_t>(r.Exponent, d);
  std::int32_t surplus = layout.scientific ? 0 : r.Exponent - d;
  const char* nextDigit = r.Digits;

  Output out(buffer, capacity);
  // Only the positive section gets an automatic minus sign; a chosen negative or zero section
  // writes its own signs as literal text.
  if (r.Negative && chosen == 0) out.Put('-');

  // One digit at the current position with its decimal character before it
  // or thousands separator after it; `digit` 0 takes the next digit of the
  // value (or '0', or nothing beyond the mandatory decimals).
  auto writeDigit = [&](char digit) {
    if (digit == 0) {
      if (*nextDigit != '\0') digit = *nextDigit++;
      else if (position > -mandatoryDecimals) digit = '0';
    }
    if (digit != 0) {
      if (position == 0) out.Put(DecimalChar);
      out.Put(digit);
      // A separator follows positions 4, 7, 10 and so on, so 1234 with thousands switched on comes
      // out as 1,234.
      if (position != 0 && layout.thousands && position > 1 && position % 3 == 1) out.Put(ThousandsChar);
    }
    --position;
  };

  const Section& section = sections[chosen];
  const char* p = section.begin;
  while (p < section.end) {
    const char c = *p;
    if (c == '\'' || c == '"') {
      const char* close = SkipQuoted(p, section.end);
      // The closing quote is dropped only when it exists. A lone quote at the very end of the
      // section gives empty text.
      const char* textEnd = close[-1] == c && close - 1 > p ? close - 1 : close;
      out.Put(p + 1, static_cast<std::int32_t>(textEnd - (p + 1)));
      p = close;
      continue;
    }
    if (c == '0' || c == '#') {
      if (surplus > 0) {
        // Writes surplus + 1 digits in one step: with an Exponent of 5 and a d of 4, the first
        // placeholder writes two digits.
        for (std::int32_t k = 0; k <= surplus; ++k) writeDigit(0);
        surplus = 0;
      } else if (surplus < 0) {
        ++surplus;
        // Leading placeholders that the value does not reach write '0' only inside the mandatory
        // integer places; otherwise they just move position on. With "#,##0" and the value 0.5,
        // only the '0' placeholder writes.
        if (position <= mandatoryInteger) writeDigit('0');
        else --position;
      } else {
        writeDigit(0);
      }
    } else if (IsExponentMark(p, section.end)) {
      out.Put(c);
      const bool plus = p[1] == '+';
      p += 2;
      std::int32_t minimum = 0;
      while (p < section.end && *p == '0') {
        ++minimum;
        ++p;
      }
      minimum = std::min(minimum, kExponentDigitsLimit);
      // The exponent shown is Exponent - d, or 0 for a value rounded to zero. An Exponent of 5
      // with a d of 1 shows 4, printed as E+0004 under a "0000" minimum.
      std::int32_t exponent = r.Digits[0] == '\0' ? 0 : r.Exponent - d;
      if (exponent < 0) out.Put('-');
      else if (plus) out.Put('+');
      char digits[12];
      char* last = digits + sizeof digits;
      char* first = last;
      // Negating through unsigned arithmetic keeps the most negative int32 representable.
      std::uint32_t magnitude = exponent < 0 ? 0u - static_cast<std::uint32_t>(exponent) : static_cast<std::uint32_t>(exponent);
      do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
      } while (magnitude != 0);
      while (last - first < minimum) *--first = '0';
      out.Put(first, static_cast<std::int32_t>(last - first));
      continue;
    } else if (c != '.' && c != ',') {
      out.Put(c);
    }
    ++p;
  }
  return out.Written();
}

namespace {
System::ShortString<255> PictureText(System::ConstShortStringPtr picture, const void* value,
                                     TFloatValue valueType) {
  // picture[0] is the length byte. A picture longer than 223 characters raises the too-long
  // conversion error before the copy into the 224-byte buffer.
  if (picture[0] > kPictureLimit) RaiseConvertError(kPictureTooLong);
  char zeroTerminated[kPictureLimit + 1];
  std::memcpy(zeroTerminated, picture + 1, picture[0]);
  zeroTerminated[picture[0]] = '\0';
  System::ShortString<255> result;
  // A capacity of 255 keeps the count within the range of the length byte.
  result.bytes[0] = static_cast<unsigned char>(
      FloatPictureToBuffer(result.Chars(), 255, value, valueType, zeroTerminated));
  return result;
}
}  // namespace

System::ShortString<255> FloatPictureText(System::ConstShortStringPtr picture, long double value) {
  return PictureText(picture, &value, fvExtended);
}

System::ShortString<255> CurrencyPictureText(System::ConstShortStringPtr picture, Currency value) {
  return PictureText(picture, &value, fvCurrency);
}

TAVRIL_EXPORT(1858, "FloatPictureToBuffer", Routine, &FloatPictureToBuffer);
TAVRIL_EXPORT(1847, "FloatPictureText", Routine, &FloatPictureText);
TAVRIL_EXPORT(1869, "CurrencyPictureText", Routine, &CurrencyPictureText);

}  // namespace SysUtils
