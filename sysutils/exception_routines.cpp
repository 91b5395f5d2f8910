/*
 * Abort raises an EAbort carrying a string-resource message at its caller's address. The other two
 * routines read the calling thread's innermost active-exception entry and give nil when there is
 * none.
 */
#include "sysutils/exception_routines.h"

#include "runtime/exception_frames.h"
#include "runtime/exports.h"
#include "sysutils/exceptions.h"
#include "sysutils/string_resources.h"

namespace SysUtils {

// noinline keeps Abort in its own frame, so __builtin_return_address(0) is the point in the caller
// where the exception appears to be raised.
__attribute__((noinline)) void Abort() {
  System::RaiseObjectAt(NewExceptionFromResource(&EAbort::ClassRecord, kResOperationAborted),
                        __builtin_return_address(0));
}

System::TObject* CurrentExceptionObject() {
  const System::ActiveExceptionEntry* entry = System::ActiveExceptions();
  return entry ? entry->object : nullptr;
}

const void* CurrentExceptionAddress() {
  const System::ActiveExceptionEntry* entry = System::ActiveExceptions();
  return entry ? entry->exceptionAddress : nullptr;
}

TAVRIL_EXPORT(1844, "Abort", Routine, &Abort);
TAVRIL_EXPORT(1846, "CurrentExceptionObject", Routine, &CurrentExceptionObject);
TAVRIL_EXPORT(1740, "CurrentExceptionAddress", Routine, &CurrentExceptionAddress);

}  // namespace SysUtils
