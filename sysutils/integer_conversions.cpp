/*
 * Converts between int32 values and text. Values become text through Format directives, and text
 * is parsed by System::ShortToInteger. IntegerFromText raises EConvertError with the text quoted
 * when the parse reports a failure, while IntegerFromTextOr returns the fallback instead.
 */
#include "sysutils/integer_conversions.h"

#include "runtime/exports.h"
#include "runtime/integer_text.h"
#include "sysutils/convert_errors.h"
#include "sysutils/format.h"

namespace SysUtils {

namespace {
constexpr std::uint32_t kInvalidInteger = 65408;
}

System::ShortString<255> IntegerText(std::int32_t value) {
  return Format("%d", {IntegerArgument(value)});
}

System::ShortString<255> HexText(std::int32_t value, std::int32_t digits) {
  // "*" takes `digits` as the precision, and the value is then written as unsigned hex.
  // HexText(255, 4) gives "00FF" and HexText(-1, 0) gives "FFFFFFFF". Precisions of 16 or more add
  // no padding.
  return Format("%.*x", {IntegerArgument(digits), IntegerArgument(value)});
}

std::int32_t IntegerFromText(System::ConstShortStringPtr text) {
  std::int32_t errorPosition = 0;
  std::int32_t value = System::ShortToInteger(text, &errorPosition);
  // Any nonzero errorPosition counts as failure, and the text is passed as the message's only
  // argument.
  if (errorPosition != 0) {
    FormatArgument argument = ShortStringArgument(text);
    RaiseConvertErrorFormatted(kInvalidInteger, &argument, 0);
  }
  return value;
}

std::int32_t IntegerFromTextOr(System::ConstShortStringPtr text, std::int32_t fallback) {
  std::int32_t errorPosition = 0;
  std::int32_t value = System::ShortToInteger(text, &errorPosition);
  return errorPosition != 0 ? fallback : value;
}

TAVRIL_EXPORT(1877, "IntegerText", Routine, &IntegerText);
TAVRIL_EXPORT(1818, "HexText", Routine, &HexText);
TAVRIL_EXPORT(1876, "IntegerFromText", Routine, &IntegerFromText);
TAVRIL_EXPORT(1700, "IntegerFromTextOr", Routine, &IntegerFromTextOr);

}  // namespace SysUtils
