// The exception classes of the standard utilities. Every failure the
// library reports becomes an instance of one of these: Exception carries
// the message (a heap short string) and a help context number; the
// descendants name the kind of failure.
//
//   auto* e = System::Create<SysUtils::EConvertError>("bad digits");
//   SysUtils::Exception* f = SysUtils::NewExceptionFromResource(&SysUtils::EDivByZero::ClassRecord, 65424);
//   System::RaiseObject(e);
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "runtime/class_model.h"
#include "runtime/platform/exceptions.h"
#include "runtime/short_string.h"
#include "sysutils/format_arguments.h"

namespace SysUtils {

class Exception : public System::TObject {
  TAVRIL_CLASS(Exception, System::TObject)

  // Heap short string (EmptyStringRef when empty); never nil once
  // constructed.
  unsigned char* Message = nullptr;
  std::int32_t HelpContext = 0;

  // ---- the constructors (run on a fresh instance by the factory)
  void Create(std::string_view text);
  void Create(System::ConstShortStringPtr text);
  // Message := Format(format, arguments), at most 255 characters.
  void CreateFormatted(std::string_view format, const FormatArgument* arguments, std::int32_t lastIndex);
  // Message := the string resource `id`, unformatted.
  void CreateFromResource(std::uint32_t id);
  // Message := Format(string resource `id`, arguments).
  void CreateFromResourceFormatted(std::uint32_t id, const FormatArgument* arguments, std::int32_t lastIndex);
  // The same four, setting HelpContext as well.
  void CreateWithHelp(std::string_view text, std::int32_t helpContext);
  void CreateFormattedWithHelp(std::string_view format, const FormatArgument* arguments, std::int32_t lastIndex,
                               std::int32_t helpContext);
  void CreateFromResourceWithHelp(std::uint32_t id, std::int32_t helpContext);
  void CreateFromResourceFormattedWithHelp(std::uint32_t id, const FormatArgument* arguments, std::int32_t lastIndex,
                                           std::int32_t helpContext);

  // Releases the message.
  void Destroy() override;

  // ---- the Message property
  System::ShortString<255> ReadMessage() const;
  void WriteMessage(System::ConstShortStringPtr text);
  void WriteMessage(std::string_view text);
};

class EAbort : public Exception {
  TAVRIL_CLASS(EAbort, Exception)
};

// Its one instance is never released: Destroy leaves the message in place
// and ReleaseInstance does nothing, so it can be raised again and again.
class EOutOfMemory : public Exception {
  TAVRIL_CLASS(EOutOfMemory, Exception)
  void Destroy() override {}
  void ReleaseInstance() override {}
};

class EInOutError : public Exception {
  TAVRIL_CLASS(EInOutError, Exception)
  std::int32_t IoErrorCode = 0;  // the I/O result that caused it
};

class EIntError : public Exception {
  TAVRIL_CLASS(EIntError, Exception)
};
class EDivByZero : public EIntError {
  TAVRIL_CLASS(EDivByZero, EIntError)
};
class ERangeError : public EIntError {
  TAVRIL_CLASS(ERangeError, EIntError)
};
class EIntOverflow : public EIntError {
  TAVRIL_CLASS(EIntOverflow, EIntError)
};

class EMathError : public Exception {
  TAVRIL_CLASS(EMathError, Exception)
};
class EInvalidOp : public EMathError {
  TAVRIL_CLASS(EInvalidOp, EMathError)
};
class EZeroDivide : public EMathError {
  TAVRIL_CLASS(EZeroDivide, EMathError)
};
class EOverflow : public EMathError {
  TAVRIL_CLASS(EOverflow, EMathError)
};
class EUnderflow : public EMathError {
  TAVRIL_CLASS(EUnderflow, EMathError)
};

class EInvalidPointer : public Exception {
  TAVRIL_CLASS(EInvalidPointer, Exception)
};
class EInvalidCast : public Exception {
  TAVRIL_CLASS(EInvalidCast, Exception)
};
class EConvertError : public Exception {
  TAVRIL_CLASS(EConvertError, Exception)
};
class EAccessViolation : public Exception {
  TAVRIL_CLASS(EAccessViolation, Exception)
};
class EPrivilege : public Exception {
  TAVRIL_CLASS(EPrivilege, Exception)
};
class EStackOverflow : public Exception {
  TAVRIL_CLASS(EStackOverflow, Exception)
};
class EControlC : public Exception {
  TAVRIL_CLASS(EControlC, Exception)
};
// Raised by no routine of the library; for client programs.
class EPropReadOnly : public Exception {
  TAVRIL_CLASS(EPropReadOnly, Exception)
};
class EPropWriteOnly : public Exception {
  TAVRIL_CLASS(EPropWriteOnly, Exception)
};

// An OS exception without a class of its own. ExceptionReport points to a
// copy of the report that the object holds, so it stays valid after the
// signal frame that carried the original is gone.
class EExternalException : public Exception {
  TAVRIL_CLASS(EExternalException, Exception)
  System::Platform::ExceptionReportRecord* ExceptionReport = nullptr;
  // Copies `report` into the object and points ExceptionReport at the copy.
  void KeepReport(const System::Platform::ExceptionReportRecord* report);

 private:
  System::Platform::ExceptionReportRecord reportCopy_{};
};

// ---- making exception objects of a class given by reference (Exception
// or a descendant); the message as the constructor of the same name makes it.
Exception* NewException(System::TClass cls, std::string_view text);
Exception* NewExceptionFormatted(System::TClass cls, std::string_view format,
                                 std::initializer_list<FormatArgument> arguments);
Exception* NewExceptionFromResource(System::TClass cls, std::uint32_t id);
Exception* NewExceptionFromResourceFormatted(System::TClass cls, std::uint32_t id, const FormatArgument* arguments,
                                             std::int32_t lastIndex);

}  // namespace SysUtils
