/*
 * Fetches a message from the system message file and flattens its line breaks into single spaces.
 */
#include "sysutils/system_error_message.h"

#include "runtime/exports.h"
#include "runtime/platform/system_messages.h"

namespace SysUtils {

System::ShortString<255> CollapseMessageText(const char* text, std::uint32_t length) {
  System::ShortString<255> result;
  bool pendingSpace = false;
  for (std::uint32_t i = 0; i < length; ++i) {
    const char c = text[i];
    // A run of separators only sets a flag, and the space is written before the next other
    // character, so trailing separators vanish while a leading run yields one leading space, e.g.
    // "a \r\nb\r\n" gives "a b".
    if (c == '\r' || c == '\n' || c == ' ') {
      pendingSpace = true;
      continue;
    }
    if (pendingSpace) result.Append(' ');
    pendingSpace = false;
    result.Append(c);
  }
  return result;
}

System::ShortString<255> SystemErrorMessage(std::uint32_t error) {
  char buffer[255];
  std::uint32_t length = 0;
  if (System::Platform::DosGetMessage(nullptr, 0, buffer, sizeof buffer, error, System::Platform::kSystemMessageFile,
                                      &length) != System::Platform::NO_ERROR) {
    return {};
  }
  return CollapseMessageText(buffer, length);
}

TAVRIL_EXPORT(1875, "SystemErrorMessage", Routine, &SystemErrorMessage);

}  // namespace SysUtils
