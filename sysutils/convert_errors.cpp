/*
 * Raises EConvertError, built from a resource message with or without formatting, at the caller's
 * return address. Both functions are kept out of line so that this address is the call site in the
 * conversion code.
 */
#include "sysutils/convert_errors.h"

#include "runtime/exception_frames.h"
#include "sysutils/exceptions.h"

namespace SysUtils {

__attribute__((noinline)) void RaiseConvertError(std::uint32_t resourceId) {
  System::RaiseObjectAt(NewExceptionFromResource(&EConvertError::ClassRecord, resourceId),
                        __builtin_return_address(0));
}

__attribute__((noinline)) void RaiseConvertErrorFormatted(std::uint32_t resourceId, const FormatArgument* arguments,
                                                          std::int32_t lastIndex) {
  System::RaiseObjectAt(
      NewExceptionFromResourceFormatted(&EConvertError::ClassRecord, resourceId, arguments, lastIndex),
      __builtin_return_address(0));
}

}  // namespace SysUtils
