// The system message file: readable texts for the OS/2 error numbers the
// platform layer produces. There is no message file on this platform; the
// texts are a built-in table, served under the file name "OSO001.MSG".
// Every text ends with CR LF, as a record of a message file does.
#pragma once
#include <cstdint>

#include "runtime/platform/os2_errors.h"

namespace System::Platform {

enum : ApiRet {
  ERROR_MR_MSG_TOO_LONG = 316,
  ERROR_MR_MID_NOT_FOUND = 317,
  ERROR_MR_UN_ACC_MSGF = 318,
  ERROR_MR_INV_IVCOUNT = 320,
};

inline constexpr const char* kSystemMessageFile = "OSO001.MSG";

// Copies message `number` of `file` into `buffer` (not zero-terminated),
// replacing %1 ... %9 by the insertion texts, and stores the length in
// *length. ERROR_MR_UN_ACC_MSGF for a file other than the system message
// file (letter case ignored), ERROR_MR_MID_NOT_FOUND for a number it does
// not hold, ERROR_MR_INV_IVCOUNT for more than 9 insertions,
// ERROR_MR_MSG_TOO_LONG when the text was cut to the buffer.
ApiRet DosGetMessage(const char* const* insertions, std::uint32_t insertionCount, char* buffer,
                     std::uint32_t bufferLength, std::uint32_t number, const char* file, std::uint32_t* length);

}  // namespace System::Platform
