/*
 * Builds and raises exception objects for runtime errors given by error index. Index 1 uses one
 * out-of-memory object made in advance, and indices 2 to 15 use the shared error map. Every other
 * index becomes an EInOutError built from the calling thread's pending I/O error code.
 */
#include "sysutils/runtime_error_conversion.h"

#include "runtime/exception_frames.h"
#include "runtime/exports.h"
#include "runtime/io_errors.h"
#include "sysutils/exceptions.h"
#include "sysutils/os_exception_mapping.h"
#include "sysutils/string_resources.h"

namespace SysUtils {

EOutOfMemory* OutOfMemoryInstance = nullptr;

namespace {

struct IoMessage {
  std::int32_t code;
  std::uint16_t messageId;
};

// I/O error codes with a message of their own. Any other code gets the generic text containing the
// number.
constexpr IoMessage kIoMessages[] = {
    {2, kResFileNotFound},   {3, kResInvalidFilename}, {4, kResTooManyOpenFiles}, {5, kResAccessDenied},
    {100, kResEndOfFile},    {101, kResDiskFull},      {106, kResInvalidInput},
};

}  // namespace

void CreateOutOfMemoryInstance() {
  // Repeated calls keep the first object, so only one instance ever exists.
  if (OutOfMemoryInstance) return;
  // The object is made ahead of time, so raising out of memory later does not first need a new
  // object.
  OutOfMemoryInstance =
      static_cast<EOutOfMemory*>(NewExceptionFromResource(&EOutOfMemory::ClassRecord, kResOutOfMemory));
}

EInOutError* MakeInOutError() {
  std::int32_t& pending = System::PendingIoErrorOfThread();
  const std::int32_t code = pending;
  EInOutError* object = nullptr;
  for (const IoMessage& row : kIoMessages) {
    if (row.code == code) {
      object = static_cast<EInOutError*>(NewExceptionFromResource(&EInOutError::ClassRecord, row.messageId));
      break;
    }
  }
  if (!object) {
    const FormatArgument arguments[] = {IntegerArgument(code)};
    object = static_cast<EInOutError*>(
        NewExceptionFromResourceFormatted(&EInOutError::ClassRecord, kResInOutError, arguments, 0));
  }
  object->IoErrorCode = code;
  // The thread's pending code is cleared only after the object holds it, so each error is reported
  // once.
  System::PendingIoErrorOfThread() = 0;
  return object;
}

void RuntimeErrorToException(std::uint32_t index, const void* address) {
  System::TObject* object;
  if (index == 1) {
    object = OutOfMemoryInstance;
  } else if (const ErrorMapEntry* row = ErrorMapRow(index)) {
    object = NewExceptionFromResource(row->cls, row->messageId);
  } else {
    object = MakeInOutError();
  }
  System::RaiseObjectAt(object, address);
}

// Kept out of line so that the return address is that of RaiseOutOfMemory's caller, and the
// exception appears to be raised there.
__attribute__((noinline)) void RaiseOutOfMemory() {
  System::RaiseObjectAt(OutOfMemoryInstance, __builtin_return_address(0));
}

TAVRIL_EXPORT(1773, "RaiseOutOfMemory", Routine, &RaiseOutOfMemory);

}  // namespace SysUtils
