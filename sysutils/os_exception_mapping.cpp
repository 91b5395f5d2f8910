/*
 * Turns OS exception reports into the runtime's exception classes and exception objects.
 * MapOsException reduces an exception number to an error index, and ErrorMapRow turns indices 2 to
 * 15 into a class and message id from one constant table. The two OsException functions chain
 * these steps. Only access violations and unrecognised exceptions get formatted messages; every
 * other kind gets its fixed resource text.
 */
#include "sysutils/os_exception_mapping.h"

#include "sysutils/exceptions.h"
#include "sysutils/format.h"
#include "sysutils/string_resources.h"

namespace SysUtils {

namespace P = System::Platform;

namespace {

// Row k holds error index k + 2, so the rows must stay in the order given by the index comments.
constexpr ErrorMapEntry kErrorMap[] = {
    {&EInvalidPointer::ClassRecord, kResInvalidPointer},        // 2
    {&EDivByZero::ClassRecord, kResDivByZero},                  // 3
    {&ERangeError::ClassRecord, kResRangeError},                // 4
    {&EIntOverflow::ClassRecord, kResIntOverflow},              // 5
    {&EInvalidOp::ClassRecord, kResInvalidOp},                  // 6
    {&EZeroDivide::ClassRecord, kResZeroDivide},                // 7
    {&EOverflow::ClassRecord, kResOverflow},                    // 8
    {&EUnderflow::ClassRecord, kResUnderflow},                  // 9
    {&EInvalidCast::ClassRecord, kResInvalidCast},              // 10
    {&EAccessViolation::ClassRecord, kResAccessViolation},      // 11
    {&EPrivilege::ClassRecord, kResPrivilege},                  // 12
    {&EControlC::ClassRecord, kResControlC},                    // 13
    {&EStackOverflow::ClassRecord, kResStackOverflow},          // 14
    {&EExternalException::ClassRecord, kResExternalException},  // 15
};

// These two indices are the only ones whose message takes arguments, and OsExceptionToObject tests
// for them before falling back to the plain message.
constexpr std::uint32_t kAccessViolationIndex = 11;
constexpr std::uint32_t kExternalExceptionIndex = 15;
// When the first report parameter equals this value, the access-violation text says read. Any
// other value, or no parameter at all, makes it say write.
constexpr std::uintptr_t kReadAccess = 1;

}  // namespace

const ErrorMapEntry* ErrorMapRow(std::uint32_t index) {
  // Rejects 0, 1 and anything above 15 before subtracting 2, which would otherwise index outside
  // the table.
  if (index < 2 || index > 15) return nullptr;
  return &kErrorMap[index - 2];
}

std::uint32_t MapOsException(std::uint32_t n) {
  switch (n) {
    case P::XCPT_INTEGER_DIVIDE_BY_ZERO: return 3;
    case P::XCPT_ARRAY_BOUNDS_EXCEEDED: return 4;
    case P::XCPT_INTEGER_OVERFLOW: return 5;
    // Inexact results and stack checks share the invalid-operation kind, and denormal operands
    // share the underflow kind.
    case P::XCPT_FLOAT_INEXACT_RESULT:
    case P::XCPT_FLOAT_INVALID_OPERATION:
    case P::XCPT_FLOAT_STACK_CHECK: return 6;
    case P::XCPT_FLOAT_DIVIDE_BY_ZERO: return 7;
    case P::XCPT_FLOAT_OVERFLOW: return 8;
    case P::XCPT_FLOAT_UNDERFLOW:
    case P::XCPT_FLOAT_DENORMAL_OPERAND: return 9;
    case P::XCPT_ACCESS_VIOLATION: return 11;
    case P::XCPT_PRIVILEGED_INSTRUCTION: return 12;
    case P::XCPT_SIGNAL: return 13;
    case P::XCPT_UNABLE_TO_GROW_STACK: return 14;
    // Every number not listed lands on 15. Each return value in this switch therefore lies between
    // 2 and 15.
    default: return 15;
  }
}

System::TClass OsExceptionToClass(P::ExceptionReportRecord* report) {
  // No nil check is needed here, because MapOsException only returns indices that ErrorMapRow
  // accepts.
  return ErrorMapRow(MapOsException(report->exceptionNum))->cls;
}

System::TObject* OsExceptionToObject(P::ExceptionReportRecord* report) {
  const std::uint32_t index = MapOsException(report->exceptionNum);
  const ErrorMapEntry* row = ErrorMapRow(index);
  if (index == kAccessViolationIndex) {
    // Missing parameters count as 0, which reads as a write access at address 0.
    const std::uintptr_t kind = report->parameterCount > 0 ? report->parameters[0] : 0;
    const std::uintptr_t accessed = report->parameterCount > 1 ? report->parameters[1] : 0;
    const System::ShortString<255> access = LoadResourceString(kind == kReadAccess ? kResRead : kResWrite);
    const FormatArgument arguments[] = {PointerArgument(report->exceptionAddress),
                                        ShortStringArgument(access.Raw()),
                                        PointerArgument(reinterpret_cast<const void*>(accessed))};
    // The three arguments are the faulting address, the read or write text and the accessed
    // address. The 2 is the index of the last argument, not the count.
    return NewExceptionFromResourceFormatted(row->cls, row->messageId, arguments, 2);
  }
  if (index == kExternalExceptionIndex) {
    const FormatArgument arguments[] = {IntegerArgument(static_cast<std::int32_t>(report->exceptionNum))};
    auto* object =
        static_cast<EExternalException*>(NewExceptionFromResourceFormatted(row->cls, row->messageId, arguments, 0));
    // The object is cast and kept with the report before it is returned, so its creator never sees
    // it without the report attached.
    object->KeepReport(report);
    return object;
  }
  return NewExceptionFromResource(row->cls, row->messageId);
}

}  // namespace SysUtils
