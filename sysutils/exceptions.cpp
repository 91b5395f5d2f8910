/*
 * Describes every exception class, implements Exception's constructors, Destroy and Message
 * property, and publishes constructors, destructors, class records and type-info records under
 * export ordinals. Each constructor first builds the text in a 255-character short string
 * (resource lookup, then Format, as needed) and then stores it as a heap string. The factories and
 * the exported entries all go through Construct, which hands a lambda running one constructor to
 * System::ConstructorEnter with either a class reference and allocate flag 1 or an instance and
 * flag 0. Destroy releases the message before the inherited Destroy runs.
 */
#include "sysutils/exceptions.h"

#include <cstring>

#include "runtime/exports.h"
#include "sysutils/format.h"
#include "sysutils/heap_strings.h"
#include "sysutils/string_resources.h"

// Each class declared in exceptions.h is described here with the unit name "SysUtils".
TAVRIL_DESCRIBE_CLASS(SysUtils::Exception, "SysUtils");
TAVRIL_DESCRIBE_CLASS(SysUtils::EAbort, "SysUtils");
TAVRIL_DESCRIBE_CLASS(SysUtils::EOutOfMemory, "SysUtils");
TAVRIL_DESCRIBE_CLASS(SysUtils::EInOutError, "SysUtils");
TAVRIL_DESCRIBE_CLASS(SysUtils::EIntError, "SysUtils");
TAVRIL_DESCRIBE_CLASS(SysUtils::EDivByZero, "SysUtils");
TAVRIL_DESCRIBE_CLASS(SysUtils::ERangeError, "SysUtils");
TAVRIL_DESCRIBE_CLASS(SysUtils::EIntOverflow, "SysUtils");
TAVRIL_DESCRIBE_CLASS(SysUtils::EMathError, "SysUtils");
TAVRIL_DESCRIBE_CLASS(SysUtils::EInvalidOp, "SysUtils");
TAVRIL_DESCRIBE_CLASS(SysUtils::EZeroDivide, "SysUtils");
TAVRIL_DESCRIBE_CLASS(SysUtils::EOverflow, "SysUtils");
TAVRIL_DESCRIBE_CLASS(SysUtils::EUnderflow, "SysUtils");
TAVRIL_DESCRIBE_CLASS(SysUtils::EInvalidPointer, "SysUtils");
TAVRIL_DESCRIBE_CLASS(SysUtils::EInvalidCast, "SysUtils");
TAVRIL_DESCRIBE_CLASS(SysUtils::EConvertError, "SysUtils");
TAVRIL_DESCRIBE_CLASS(SysUtils::EAccessViolation, "SysUtils");
TAVRIL_DESCRIBE_CLASS(SysUtils::EPrivilege, "SysUtils");
TAVRIL_DESCRIBE_CLASS(SysUtils::EStackOverflow, "SysUtils");
TAVRIL_DESCRIBE_CLASS(SysUtils::EControlC, "SysUtils");
TAVRIL_DESCRIBE_CLASS(SysUtils::EPropReadOnly, "SysUtils");
TAVRIL_DESCRIBE_CLASS(SysUtils::EPropWriteOnly, "SysUtils");
TAVRIL_DESCRIBE_CLASS(SysUtils::EExternalException, "SysUtils");

namespace SysUtils {

using System::ConstShortStringPtr;
using System::TClass;

// ---- Exception

void Exception::Create(std::string_view text) { Message = NewHeapString(text); }

// The plain and formatted constructors set Message with NewHeapString, while the WithHelp ones go
// through WriteMessage (AssignHeapString on &Message); both start from the fresh instance's nil
// Message.
void Exception::Create(ConstShortStringPtr text) { Message = NewHeapString(text); }

// Format returns a ShortString<255>, so a longer formatted message is cut at 255 characters.
// lastIndex is the index of the last argument, one less than the count, so an empty argument list
// gives -1.
void Exception::CreateFormatted(std::string_view format, const FormatArgument* arguments, std::int32_t lastIndex) {
  const System::ShortString<255> text = Format(format, arguments, lastIndex);
  Message = NewHeapString(text.Raw());
}

// The resource text is stored as loaded, without going through Format, so any format specifiers in
// it stay literal in the message.
void Exception::CreateFromResource(std::uint32_t id) {
  const System::ShortString<255> text = LoadResourceString(id);
  Message = NewHeapString(text.Raw());
}

// The resource text serves as the format string; for example, a resource with one specifier and
// one argument is called with lastIndex 0.
void Exception::CreateFromResourceFormatted(std::uint32_t id, const FormatArgument* arguments,
                                            std::int32_t lastIndex) {
  const System::ShortString<255> format = LoadResourceString(id);
  const System::ShortString<255> text = Format(format.Raw(), arguments, lastIndex);
  Message = NewHeapString(text.Raw());
}

// Stores the text through WriteMessage and then records helpContext; objects made by the plain
// constructors keep HelpContext at its default 0.
void Exception::CreateWithHelp(std::string_view text, std::int32_t helpContext) {
  WriteMessage(text);
  HelpContext = helpContext;
}

void Exception::CreateFormattedWithHelp(std::string_view format, const FormatArgument* arguments,
                                        std::int32_t lastIndex, std::int32_t helpContext) {
  const System::ShortString<255> text = Format(format, arguments, lastIndex);
  WriteMessage(text.Raw());
  HelpContext = helpContext;
}

void Exception::CreateFromResourceWithHelp(std::uint32_t id, std::int32_t helpContext) {
  const System::ShortString<255> text = LoadResourceString(id);
  WriteMessage(text.Raw());
  HelpContext = helpContext;
}

// Two 255-character short strings are live here: the loaded format and the formatted result, which
// is what WriteMessage stores.
void Exception::CreateFromResourceFormattedWithHelp(std::uint32_t id, const FormatArgument* arguments,
                                                    std::int32_t lastIndex, std::int32_t helpContext) {
  const System::ShortString<255> format = LoadResourceString(id);
  const System::ShortString<255> text = Format(format.Raw(), arguments, lastIndex);
  WriteMessage(text.Raw());
  HelpContext = helpContext;
}

// The message is released and Message cleared before Inherited::Destroy, so the base destructor
// never sees a pointer to a released string.
void Exception::Destroy() {
  DisposeHeapString(Message);
  Message = nullptr;
  Inherited::Destroy();
}

// Message is nil before a constructor has run and after Destroy; in that case the result is the
// empty short string, otherwise the heap string's characters copied into a 255-character value.
System::ShortString<255> Exception::ReadMessage() const {
  System::ShortString<255> result;
  if (Message) result.Assign(System::ShortView(Message));
  return result;
}

// Both setters take the field's address so AssignHeapString can replace the heap string and store
// the new pointer in Message.
void Exception::WriteMessage(ConstShortStringPtr text) { AssignHeapString(&Message, text); }

void Exception::WriteMessage(std::string_view text) { AssignHeapString(&Message, text); }

// ---- EExternalException

void EExternalException::KeepReport(const System::Platform::ExceptionReportRecord* report) {
  // A nil report clears ExceptionReport and leaves reportCopy_ as it was.
  if (!report) {
    ExceptionReport = nullptr;
    return;
  }
  reportCopy_ = *report;
  // The nested report lives wherever the original did.
  reportCopy_.nested = nullptr;
  // Repeated calls overwrite the same copy, so ExceptionReport, when set, always points inside
  // this object.
  ExceptionReport = &reportCopy_;
}

// ---- making objects of a class given by reference

namespace {

// Construct adapts any lambda to the runtime's constructor protocol. run captures nothing and
// reaches the body only through context, which is &body, a local that lives until ConstructorEnter
// returns. first is a class reference when allocate is 1 and an existing instance when it is 0;
// the object ConstructorEnter returns is cast back to Exception*.
template <class Body>
Exception* Construct(const void* first, std::uint32_t allocate, Body body) {
  auto run = [](System::TObject* instance, void* context) {
    (*static_cast<Body*>(context))(static_cast<Exception*>(instance));
  };
  return static_cast<Exception*>(System::ConstructorEnter(first, allocate, run, &body));
}

}  // namespace

// The factories always pass allocate flag 1; cls must be Exception or a descendant, because the
// new instance is used as an Exception.
Exception* NewException(TClass cls, std::string_view text) {
  return Construct(cls, 1, [&](Exception* e) { e->Create(text); });
}

Exception* NewExceptionFormatted(TClass cls, std::string_view format,
                                 std::initializer_list<FormatArgument> arguments) {
  return Construct(cls, 1, [&](Exception* e) {
    // The initializer list becomes a pointer and last index: three arguments give lastIndex 2, an
    // empty list -1.
    e->CreateFormatted(format, arguments.begin(), static_cast<std::int32_t>(arguments.size()) - 1);
  });
}

// Abort uses this factory with EAbort; the message is the resource text without formatting.
Exception* NewExceptionFromResource(TClass cls, std::uint32_t id) {
  return Construct(cls, 1, [&](Exception* e) { e->CreateFromResource(id); });
}

Exception* NewExceptionFromResourceFormatted(TClass cls, std::uint32_t id, const FormatArgument* arguments,
                                             std::int32_t lastIndex) {
  return Construct(cls, 1, [&](Exception* e) { e->CreateFromResourceFormatted(id, arguments, lastIndex); });
}

// ---- the exported entries: constructors take the class reference and the
// allocate flag 1 (or an instance and 0), destructors the free flag.

namespace {

// A nil short-string pointer becomes an empty view instead of being dereferenced.
std::string_view ViewOf(ConstShortStringPtr s) { return s ? System::ShortView(s) : std::string_view{}; }

// Each exported constructor mirrors one Exception constructor and passes first and allocate
// through unchanged, so one entry serves both creating a new object and running on an existing
// instance.
Exception* ExportedCreate(const void* first, std::uint32_t allocate, ConstShortStringPtr text) {
  return Construct(first, allocate, [&](Exception* e) { e->Create(text); });
}
Exception* ExportedCreateFormatted(const void* first, std::uint32_t allocate, ConstShortStringPtr format,
                                   const FormatArgument* arguments, std::int32_t lastIndex) {
  return Construct(first, allocate, [&](Exception* e) { e->CreateFormatted(ViewOf(format), arguments, lastIndex); });
}
Exception* ExportedCreateFromResource(const void* first, std::uint32_t allocate, std::uint32_t id) {
  return Construct(first, allocate, [&](Exception* e) { e->CreateFromResource(id); });
}
Exception* ExportedCreateFromResourceFormatted(const void* first, std::uint32_t allocate, std::uint32_t id,
                                               const FormatArgument* arguments, std::int32_t lastIndex) {
  return Construct(first, allocate,
                   [&](Exception* e) { e->CreateFromResourceFormatted(id, arguments, lastIndex); });
}
// ViewOf converts the short-string argument because the WithHelp constructors take string_view.
Exception* ExportedCreateWithHelp(const void* first, std::uint32_t allocate, ConstShortStringPtr text,
                                  std::int32_t helpContext) {
  return Construct(first, allocate, [&](Exception* e) { e->CreateWithHelp(ViewOf(text), helpContext); });
}
Exception* ExportedCreateFormattedWithHelp(const void* first, std::uint32_t allocate, ConstShortStringPtr format,
                                           const FormatArgument* arguments, std::int32_t lastIndex,
                                           std::int32_t helpContext) {
  return Construct(first, allocate, [&](Exception* e) {
    e->CreateFormattedWithHelp(ViewOf(format), arguments, lastIndex, helpContext);
  });
}
Exception* ExportedCreateFromResourceWithHelp(const void* first, std::uint32_t allocate, std::uint32_t id,
                                              std::int32_t helpContext) {
  return Construct(first, allocate, [&](Exception* e) { e->CreateFromResourceWithHelp(id, helpContext); });
}
Exception* ExportedCreateFromResourceFormattedWithHelp(const void* first, std::uint32_t allocate, std::uint32_t id,
                                                       const FormatArgument* arguments, std::int32_t lastIndex,
                                                       std::int32_t helpContext) {
  return Construct(first, allocate, [&](Exception* e) {
    e->CreateFromResourceFormattedWithHelp(id, arguments, lastIndex, helpContext);
  });
}
// The qualified call runs Exception::Destroy without virtual dispatch, so an override in a
// descendant is not run by this entry; freeFlag is passed on to DestructorLeave unchanged.
void ExportedDestroy(Exception* self, std::uint32_t freeFlag) {
  self->Exception::Destroy();
  System::DestructorLeave(self, freeFlag);
}
// result needs room for 256 bytes, the length byte plus up to 255 characters: memcpy copies
// Length() + 1 bytes, for example 6 for a five-character message.
void ExportedReadMessage(const Exception* self, unsigned char* result) {
  const System::ShortString<255> text = self->ReadMessage();
  std::memcpy(result, text.Raw(), text.Length() + 1u);
}
void ExportedWriteMessage(Exception* self, ConstShortStringPtr text) { self->WriteMessage(text); }
// EOutOfMemory::Destroy has an empty body, so the message is not released; DestructorLeave still
// receives freeFlag.
void ExportedOutOfMemoryDestroy(EOutOfMemory* self, std::uint32_t freeFlag) {
  self->EOutOfMemory::Destroy();
  System::DestructorLeave(self, freeFlag);
}
// The empty override leaves the instance in place, so the same object can be raised again.
void ExportedOutOfMemoryReleaseInstance(EOutOfMemory* self) { self->EOutOfMemory::ReleaseInstance(); }

}  // namespace

// The constructor and destructor exports point at the Exported wrappers rather than at member
// functions, because callers pass first and allocate, or freeFlag, explicitly.
TAVRIL_EXPORT(1805, "Exception.Create", Routine, &ExportedCreate);
TAVRIL_EXPORT(1799, "Exception.CreateFormatted", Routine, &ExportedCreateFormatted);
TAVRIL_EXPORT(1803, "Exception.CreateFromResource", Routine, &ExportedCreateFromResource);
TAVRIL_EXPORT(1797, "Exception.CreateFromResourceFormatted", Routine, &ExportedCreateFromResourceFormatted);
TAVRIL_EXPORT(1800, "Exception.CreateWithHelp", Routine, &ExportedCreateWithHelp);
TAVRIL_EXPORT(1806, "Exception.CreateFormattedWithHelp", Routine, &ExportedCreateFormattedWithHelp);
TAVRIL_EXPORT(1798, "Exception.CreateFromResourceWithHelp", Routine, &ExportedCreateFromResourceWithHelp);
TAVRIL_EXPORT(1804, "Exception.CreateFromResourceFormattedWithHelp", Routine,
              &ExportedCreateFromResourceFormattedWithHelp);
TAVRIL_EXPORT(1801, "Exception.Destroy", Routine, &ExportedDestroy);
TAVRIL_EXPORT(1802, "Exception.ReadMessage", Routine, &ExportedReadMessage);
TAVRIL_EXPORT(1807, "Exception.WriteMessage", Routine, &ExportedWriteMessage);
TAVRIL_EXPORT(1770, "EOutOfMemory.Destroy", Routine, &ExportedOutOfMemoryDestroy);
TAVRIL_EXPORT(1769, "EOutOfMemory.ReleaseInstance", Routine, &ExportedOutOfMemoryReleaseInstance);

// Class records and type-info records.
TAVRIL_EXPORT(1796, "Exception", ClassRecord, &Exception::ClassRecord);
// Each class is exported twice: its class record and the typeInfo pointer held in that record.
TAVRIL_EXPORT(1808, "Exception", TypeInfo, Exception::ClassRecord.typeInfo);
TAVRIL_EXPORT(1859, "EAbort", ClassRecord, &EAbort::ClassRecord);
TAVRIL_EXPORT(1860, "EAbort", TypeInfo, EAbort::ClassRecord.typeInfo);
TAVRIL_EXPORT(1768, "EOutOfMemory", ClassRecord, &EOutOfMemory::ClassRecord);
TAVRIL_EXPORT(1771, "EOutOfMemory", TypeInfo, EOutOfMemory::ClassRecord.typeInfo);
TAVRIL_EXPORT(1721, "EInOutError", ClassRecord, &EInOutError::ClassRecord);
TAVRIL_EXPORT(1722, "EInOutError", TypeInfo, EInOutError::ClassRecord.typeInfo);
TAVRIL_EXPORT(1842, "EIntError", ClassRecord, &EIntError::ClassRecord);
TAVRIL_EXPORT(1843, "EIntError", TypeInfo, EIntError::ClassRecord.typeInfo);
TAVRIL_EXPORT(1865, "EDivByZero", ClassRecord, &EDivByZero::ClassRecord);
TAVRIL_EXPORT(1866, "EDivByZero", TypeInfo, EDivByZero::ClassRecord.typeInfo);
TAVRIL_EXPORT(1840, "ERangeError", ClassRecord, &ERangeError::ClassRecord);
TAVRIL_EXPORT(1841, "ERangeError", TypeInfo, ERangeError::ClassRecord.typeInfo);
TAVRIL_EXPORT(1737, "EIntOverflow", ClassRecord, &EIntOverflow::ClassRecord);
TAVRIL_EXPORT(1738, "EIntOverflow", TypeInfo, EIntOverflow::ClassRecord.typeInfo);
TAVRIL_EXPORT(1828, "EMathError", ClassRecord, &EMathError::ClassRecord);
TAVRIL_EXPORT(1829, "EMathError", TypeInfo, EMathError::ClassRecord.typeInfo);
TAVRIL_EXPORT(1781, "EInvalidOp", ClassRecord, &EInvalidOp::ClassRecord);
TAVRIL_EXPORT(1782, "EInvalidOp", TypeInfo, EInvalidOp::ClassRecord.typeInfo);
TAVRIL_EXPORT(1826, "EZeroDivide", ClassRecord, &EZeroDivide::ClassRecord);
TAVRIL_EXPORT(1827, "EZeroDivide", TypeInfo, EZeroDivide::ClassRecord.typeInfo);
TAVRIL_EXPORT(1831, "EOverflow", ClassRecord, &EOverflow::ClassRecord);
TAVRIL_EXPORT(1832, "EOverflow", TypeInfo, EOverflow::ClassRecord.typeInfo);
TAVRIL_EXPORT(1838, "EUnderflow", ClassRecord, &EUnderflow::ClassRecord);
TAVRIL_EXPORT(1839, "EUnderflow", TypeInfo, EUnderflow::ClassRecord.typeInfo);
TAVRIL_EXPORT(1763, "EInvalidPointer", ClassRecord, &EInvalidPointer::ClassRecord);
TAVRIL_EXPORT(1764, "EInvalidPointer", TypeInfo, EInvalidPointer::ClassRecord.typeInfo);
TAVRIL_EXPORT(1820, "EInvalidCast", ClassRecord, &EInvalidCast::ClassRecord);
TAVRIL_EXPORT(1821, "EInvalidCast", TypeInfo, EInvalidCast::ClassRecord.typeInfo);
TAVRIL_EXPORT(1787, "EConvertError", ClassRecord, &EConvertError::ClassRecord);
TAVRIL_EXPORT(1788, "EConvertError", TypeInfo, EConvertError::ClassRecord.typeInfo);
TAVRIL_EXPORT(1753, "EAccessViolation", ClassRecord, &EAccessViolation::ClassRecord);
TAVRIL_EXPORT(1754, "EAccessViolation", TypeInfo, EAccessViolation::ClassRecord.typeInfo);
TAVRIL_EXPORT(1784, "EPrivilege", ClassRecord, &EPrivilege::ClassRecord);
TAVRIL_EXPORT(1785, "EPrivilege", TypeInfo, EPrivilege::ClassRecord.typeInfo);
TAVRIL_EXPORT(1779, "EStackOverflow", ClassRecord, &EStackOverflow::ClassRecord);
TAVRIL_EXPORT(1780, "EStackOverflow", TypeInfo, EStackOverflow::ClassRecord.typeInfo);
TAVRIL_EXPORT(1775, "EControlC", ClassRecord, &EControlC::ClassRecord);
TAVRIL_EXPORT(1776, "EControlC", TypeInfo, EControlC::ClassRecord.typeInfo);
TAVRIL_EXPORT(1733, "EPropReadOnly", ClassRecord, &EPropReadOnly::ClassRecord);
TAVRIL_EXPORT(1734, "EPropReadOnly", TypeInfo, EPropReadOnly::ClassRecord.typeInfo);
TAVRIL_EXPORT(1678, "EPropWriteOnly", ClassRecord, &EPropWriteOnly::ClassRecord);
TAVRIL_EXPORT(1679, "EPropWriteOnly", TypeInfo, EPropWriteOnly::ClassRecord.typeInfo);
TAVRIL_EXPORT(1676, "EExternalException", ClassRecord, &EExternalException::ClassRecord);
TAVRIL_EXPORT(1677, "EExternalException", TypeInfo, EExternalException::ClassRecord.typeInfo);

}  // namespace SysUtils
