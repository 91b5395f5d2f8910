// Raising EConvertError with a message from the string resources. The
// conversions of the standard utilities report every failure through these.
#pragma once
#include <cstdint>

#include "sysutils/format_arguments.h"

namespace SysUtils {

// Raises EConvertError whose message is the resource text `resourceId`.
[[noreturn]] void RaiseConvertError(std::uint32_t resourceId);

// Raises EConvertError whose message is Format(resource text, arguments).
// `lastIndex` is the index of the last argument (count - 1).
[[noreturn]] void RaiseConvertErrorFormatted(std::uint32_t resourceId,
                                             const FormatArgument* arguments,
                                             std::int32_t lastIndex);

}  // namespace SysUtils
