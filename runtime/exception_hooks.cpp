/*
 * Defines the runtime's exception hook variables, each nil until a client sets it, and exports
 * every one by number and name so code outside the runtime can read and replace it.
 */
#include "runtime/exception_hooks.h"

#include "runtime/exports.h"

namespace System {

UnhandledExceptionFunc UnhandledExceptionHook = nullptr;
OsExceptionObjectFunc OsExceptionObjectHook = nullptr;
OsExceptionClassFunc OsExceptionClassHook = nullptr;
const TClassRecord* ExceptionBaseClass = nullptr;
Platform::ExceptionHandlerFunc SystemExceptionHook = nullptr;

TAVRIL_EXPORT(2332, "UnhandledExceptionHook", Variable, &UnhandledExceptionHook);
TAVRIL_EXPORT(2202, "OsExceptionObjectHook", Variable, &OsExceptionObjectHook);
TAVRIL_EXPORT(2227, "OsExceptionClassHook", Variable, &OsExceptionClassHook);
TAVRIL_EXPORT(2243, "ExceptionBaseClass", Variable, &ExceptionBaseClass);
TAVRIL_EXPORT(2309, "SystemExceptionHook", Variable, &SystemExceptionHook);

}  // namespace System
