// Hooks through which the standard utilities turn runtime errors and OS
// exceptions into exception objects. All nil at start.
#pragma once
#include <cstdint>

#include "runtime/platform/exceptions.h"

namespace System {

class TObject;
struct TClassRecord;

// Called by the top-level handler for an exception object no frame
// handled; if it returns, runtime error 217 follows.
using UnhandledExceptionFunc = void (*)(TObject* object, const void* address);
extern UnhandledExceptionFunc UnhandledExceptionHook;

// Converts a non-language OS exception into a new exception object (or nil).
using OsExceptionObjectFunc = TObject* (*)(Platform::ExceptionReportRecord* report);
extern OsExceptionObjectFunc OsExceptionObjectHook;

// Names the class OsExceptionObjectHook would create, without creating it.
using OsExceptionClassFunc = const TClassRecord* (*)(Platform::ExceptionReportRecord* report);
extern OsExceptionClassFunc OsExceptionClassHook;

// The root exception class, stored for clients.
extern const TClassRecord* ExceptionBaseClass;

// First filter of the top-level handler.
extern Platform::ExceptionHandlerFunc SystemExceptionHook;

}  // namespace System
