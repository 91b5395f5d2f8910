// A client program of the standard utilities: formats numbers and texts,
// converts text to numbers, and shows what becomes of errors: conversion
// errors caught as exception objects, and processor faults left unhandled,
// which the unhandled-exception report shows (a pop-up on the terminal, or
// standard output when there is none) before the program ends with code 1.
//
//   sysutils-demo                      a table of formatted values
//   sysutils-demo int TEXT             TEXT as an integer ("$" for hex)
//   sysutils-demo float TEXT           TEXT as a floating-point number
//   sysutils-demo picture PIC NUMBER   NUMBER through the picture format PIC
//   sysutils-demo fault                reads address 8: access violation
//   sysutils-demo divide               integer division by zero
//   sysutils-demo abort                ends silently through EAbort
#include <cstdint>
#include <string_view>

#include "runtime/exception_blocks.h"
#include "runtime/program.h"
#include "runtime/short_string.h"
#include "runtime/termination.h"
#include "runtime/text_file.h"
#include "sysutils/exception_routines.h"
#include "sysutils/exceptions.h"
#include "sysutils/float_parse.h"
#include "sysutils/format.h"
#include "sysutils/integer_conversions.h"
#include "sysutils/picture_format.h"
#include "sysutils/sysutils_initialization.h"

using namespace SysUtils;
using System::ShortString;

namespace {

void Say(std::string_view text) {
  System::TextWriteChars(&System::StandardOutput, text.data(), static_cast<std::uint32_t>(text.size()));
  System::TextWriteChars(&System::StandardOutput, "\r\n", 2);
}

// Runs body; a conversion error it raises is shown with its class and
// message instead of ending the program.
template <typename Body>
void ShowingConversionErrors(Body body) {
  System::TryOn(body, System::On(&EConvertError::ClassRecord, [](System::TObject* e) {
                  ShortString<255> line("caught ");
                  line.Append(e->GetClassName().View());
                  line.Append(": ");
                  line.Append(static_cast<Exception*>(e)->ReadMessage().View());
                  Say(line.View());
                }));
}

void ShowTable() {
  const long double values[] = {0.0L, 1234.5678L, -0.000125L, 6.02214076e23L};
  Say(Format("%-14s %14s %14s %14s", {ZeroTerminatedArgument("value"), ZeroTerminatedArgument("%.4g"),
                                       ZeroTerminatedArgument("%12.2n"), ZeroTerminatedArgument("%m")})
          .View());
  for (const long double& v : values) {
    Say(Format("%-14e %14.4g %14.2n %14m", {ExtendedArgument(&v), ExtendedArgument(&v), ExtendedArgument(&v),
                                            ExtendedArgument(&v)})
            .View());
  }
  Say(Format("%d in hex is %x; %5.3d|%-6s|%s", {IntegerArgument(48879), IntegerArgument(48879), IntegerArgument(7),
                                               ZeroTerminatedArgument("left"), CharArgument('c')})
          .View());
}

[[gnu::noinline]] int ReadAt(std::uintptr_t address) {
  __asm__("" : "+r"(address));  // an address the compiler cannot see through
  return *reinterpret_cast<const volatile int*>(address);
}

[[gnu::noinline]] int DivideInt(int a, int b) {
  int q;
  __asm__ __volatile__("cltd\n\tidivl %2" : "=a"(q) : "0"(a), "r"(b) : "rdx", "cc");
  return q;
}

}  // namespace

int main(int argc, char** argv) {
  System::StartProgram(argc, argv);
  InitializeSysUtils();
  ShortString<255> command, a, b;
  System::ArgumentText(1, &command);
  System::ArgumentText(2, &a);
  System::ArgumentText(3, &b);
  std::uint32_t count = System::ArgumentCount();
  if (count == 0) {
    ShowTable();
  } else if (command == "int" && count == 2) {
    ShowingConversionErrors([&] { Say(Format("%d", {IntegerArgument(IntegerFromText(a.Raw()))}).View()); });
  } else if (command == "float" && count == 2) {
    ShowingConversionErrors([&] {
      long double v = ParseFloat(a.Raw());
      Say(Format("%g", {ExtendedArgument(&v)}).View());
    });
  } else if (command == "picture" && count == 3) {
    ShowingConversionErrors([&] {
      long double v = ParseFloat(b.Raw());
      Say(FloatPictureText(a.Raw(), v).View());
    });
  } else if (command == "fault" && count == 1) {
    Say(Format("read %d", {IntegerArgument(ReadAt(8))}).View());
  } else if (command == "divide" && count == 1) {
    Say(Format("quotient %d", {IntegerArgument(DivideInt(7, static_cast<int>(count) - 1))}).View());
  } else if (command == "abort" && count == 1) {
    Abort();
  } else {
    Say("usage: sysutils-demo [int TEXT | float TEXT | picture PIC NUMBER | fault | divide | abort]");
    System::HaltProgram(2);
  }
  System::HaltProgram(0);
}
