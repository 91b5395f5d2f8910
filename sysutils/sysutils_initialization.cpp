#include "sysutils/sysutils_initialization.h"

#include "runtime/exception_hooks.h"
#include "runtime/exit_procedures.h"
#include "runtime/exports.h"
#include "runtime/runtime_errors.h"
#include "sysutils/exceptions.h"
#include "sysutils/exception_reporting.h"
#include "sysutils/os_exception_mapping.h"
#include "sysutils/presentation_services.h"
#include "sysutils/runtime_error_conversion.h"
#include "sysutils/string_resources.h"

namespace SysUtils {

std::int32_t ReservedValue = -1;
std::uint8_t ReservedFlag = 0;
std::int32_t ReservedWord = 0;

namespace {

bool initialized = false;

// At program end: the loaded modules are given back; the bound addresses
// stay as they are.
void FinalizeSysUtils() { ReleasePresentationServices(); }

}  // namespace

void InitializeSysUtils() {
  if (initialized) return;
  initialized = true;
  System::AddExitProcedure(&FinalizeSysUtils);
  // The library's string tables serve the window system's string loader.
  ProvideStringTables();
  BindPresentationServices();
  CreateOutOfMemoryInstance();
  System::RuntimeErrorHook = &RuntimeErrorToException;
  System::UnhandledExceptionHook = &ReportAndHalt;
  System::ExceptionBaseClass = &Exception::ClassRecord;
  System::OsExceptionClassHook = &OsExceptionToClass;
  System::OsExceptionObjectHook = &OsExceptionToObject;
}

TAVRIL_EXPORT(1660, "InitializeSysUtils", Routine, &InitializeSysUtils);
TAVRIL_EXPORT(1819, "ReservedValue", Variable, &ReservedValue);
TAVRIL_EXPORT(1809, "ReservedFlag", Variable, &ReservedFlag);
TAVRIL_EXPORT(1772, "ReservedWord", Variable, &ReservedWord);

}  // namespace SysUtils
