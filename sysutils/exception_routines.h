// Small routines around exceptions: the silent abort and the exception
// being handled on the calling thread.
#pragma once

#include "runtime/class_model.h"

namespace SysUtils {

// Raises EAbort ("Operation aborted") at the caller. An EAbort that nobody
// handles ends the program without a report.
[[noreturn]] void Abort();

// The object and address of the innermost exception the calling thread is
// handling; nil outside any handler.
System::TObject* CurrentExceptionObject();
const void* CurrentExceptionAddress();

}  // namespace SysUtils
