/*
 * Tests the SysUtils exception classes. It checks how an Exception holds its Message: the shared
 * empty string when the text is empty, otherwise a heap copy cut to 255 characters. It checks that
 * every constructor form sets Message and HelpContext, and that a constructor whose Format fails
 * releases its instance. It also covers each class's parent, type-info record and ordinal exports,
 * the preallocated out-of-memory object, and EExternalException's own copy of a report.
 * HeapBytesInUse is read before and after each scenario, so any leaked or extra allocation shows
 * up as a difference.
 */
#include "sysutils/exceptions.h"

#include <gtest/gtest.h>

#include <string>

#include "exception_test_support.h"
#include "heap_balance.h"
#include "runtime/exception_hooks.h"
#include "runtime/exports.h"
#include "runtime/type_info_records.h"
#include "sysutils/format.h"
#include "sysutils/heap_strings.h"
#include "sysutils/runtime_error_conversion.h"

namespace {

using namespace SysUtils;
using SysUtilsTest::CatchAny;
using SysUtilsTest::HeapBytesInUse;

// Copies the message text out so it can be compared with a std::string.
std::string MessageOf(const Exception* e) { return std::string(e->ReadMessage().View()); }

TEST(ExceptionClasses, EmptyMessageIsTheSharedEmptyStringAndCostsNoHeap) {
  const std::int64_t before = HeapBytesInUse();
  // An empty string_view asks for an empty message, which must reuse EmptyStringRef and allocate
  // nothing for the text.
  auto* e = System::Create<Exception>(std::string_view{});
  // The difference is the instance alone, rounded up to 8 bytes; a 36-byte instance, for example,
  // would count as 40.
  const std::int64_t withObject = HeapBytesInUse();
  EXPECT_EQ(e->Message, EmptyStringRef);
  EXPECT_EQ(e->HelpContext, 0);
  e->Free();
  EXPECT_EQ(HeapBytesInUse(), before);
  // Only the instance itself was allocated.
  EXPECT_EQ(withObject - before, static_cast<std::int64_t>((sizeof(Exception) + 7) / 8 * 8));
}

TEST(ExceptionClasses, MessageWritesReleaseTheOldCopyAndLongTextsAreCut) {
  auto* e = System::Create<Exception>("a");
  const std::int64_t before = HeapBytesInUse();
  // Writing "b" over "a" leaves heap use unchanged, so the old copy is released when the new one
  // is stored.
  e->WriteMessage(std::string_view("b"));
  EXPECT_EQ(HeapBytesInUse(), before);
  EXPECT_EQ(MessageOf(e), "b");
  e->WriteMessage(std::string(300, 'm'));
  // A 300-character text is cut to 255, the most that a short string's single length byte can
  // count.
  EXPECT_EQ(MessageOf(e), std::string(255, 'm'));
  e->Free();

  auto* long1 = System::Create<Exception>(std::string(300, 'z'));
  // Message[0] is the length byte, so the constructor cuts a long text the same way as
  // WriteMessage does.
  EXPECT_EQ(long1->Message[0], 255);
  long1->Free();
}

TEST(ExceptionClasses, EveryConstructorSetsMessageAndHelpContext) {
  const FormatArgument one[] = {IntegerArgument(1)};
  const FormatArgument five[] = {IntegerArgument(5)};
  struct Case {
    const char* name;
    void (*make)(Exception*, const FormatArgument*, const FormatArgument*);
    const char* message;
    std::int32_t help;
  };
  // Each lambda runs one constructor form on the raw instance. Its first argument list holds 1 and
  // its second holds 5, so "x%d" gives "x1" and the formatted resource gives "I/O error 5".
  const Case cases[] = {
      {"Create", [](Exception* e, auto, auto) { e->Create("plain"); }, "plain", 0},
      {"CreateFormatted", [](Exception* e, auto a, auto) { e->CreateFormatted("x%d", a, 0); }, "x1", 0},
      {"CreateFromResource", [](Exception* e, auto, auto) { e->CreateFromResource(65437); }, "Operation aborted", 0},
      {"CreateFromResourceFormatted", [](Exception* e, auto, auto b) { e->CreateFromResourceFormatted(65416, b, 0); },
       "I/O error 5", 0},
      {"CreateWithHelp", [](Exception* e, auto, auto) { e->CreateWithHelp("helped", 9); }, "helped", 9},
      {"CreateFormattedWithHelp", [](Exception* e, auto a, auto) { e->CreateFormattedWithHelp("x%d", a, 0, 7); },
       "x1", 7},
      {"CreateFromResourceWithHelp", [](Exception* e, auto, auto) { e->CreateFromResourceWithHelp(65422, -3); },
       "Disk full", -3},
      {"CreateFromResourceFormattedWithHelp",
       [](Exception* e, auto, auto b) { e->CreateFromResourceFormattedWithHelp(65416, b, 0, 11); }, "I/O error 5",
       11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int64_t before = HeapBytesInUse();
    // CreateFromClass allocates an EConvertError and runs the lambda as its constructor, so each
    // form is checked on a descendant and the class must still read as EConvertError.
    auto* e = static_cast<Exception*>(System::CreateFromClass(
        &EConvertError::ClassRecord, [&](System::TObject* o) { c.make(static_cast<Exception*>(o), one, five); }));
    EXPECT_EQ(e->GetClass(), &EConvertError::ClassRecord);
    EXPECT_EQ(MessageOf(e), c.message);
    EXPECT_EQ(e->HelpContext, c.help);
    e->Free();
    // The heap returns to its earlier level after Free, so each constructor's message copy is
    // released with the object.
    EXPECT_EQ(HeapBytesInUse(), before);
  }
}

TEST(ExceptionClasses, ConstructorWhoseFormatFailsReleasesTheInstance) {
  const std::int64_t before = HeapBytesInUse();
  // "%d" has no argument, so Format raises EConvertError inside the EAbort constructor. The heap
  // check shows the partly built EAbort instance was freed before the error propagated.
  const auto caught = CatchAny([] { NewExceptionFormatted(&EAbort::ClassRecord, "%d", {}); });
  EXPECT_TRUE(caught.raised);
  EXPECT_EQ(caught.className, "EConvertError");
  EXPECT_EQ(caught.message, "No argument for format '%d'");
  EXPECT_EQ(HeapBytesInUse(), before);
}

TEST(ExceptionClasses, TreeNamesParentsAndUnit) {
  struct Row {
    System::TClass cls;
    const char* name;
    System::TClass parent;
  };
  const Row rows[] = {
      {&Exception::ClassRecord, "Exception", &System::TObject::ClassRecord},
      {&EAbort::ClassRecord, "EAbort", &Exception::ClassRecord},
      {&EOutOfMemory::ClassRecord, "EOutOfMemory", &Exception::ClassRecord},
      {&EInOutError::ClassRecord, "EInOutError", &Exception::ClassRecord},
      {&EIntError::ClassRecord, "EIntError", &Exception::ClassRecord},
      {&EDivByZero::ClassRecord, "EDivByZero", &EIntError::ClassRecord},
      {&ERangeError::ClassRecord, "ERangeError", &EIntError::ClassRecord},
      {&EIntOverflow::ClassRecord, "EIntOverflow", &EIntError::ClassRecord},
      {&EMathError::ClassRecord, "EMathError", &Exception::ClassRecord},
      {&EInvalidOp::ClassRecord, "EInvalidOp", &EMathError::ClassRecord},
      {&EZeroDivide::ClassRecord, "EZeroDivide", &EMathError::ClassRecord},
      {&EOverflow::ClassRecord, "EOverflow", &EMathError::ClassRecord},
      {&EUnderflow::ClassRecord, "EUnderflow", &EMathError::ClassRecord},
      {&EInvalidPointer::ClassRecord, "EInvalidPointer", &Exception::ClassRecord},
      {&EInvalidCast::ClassRecord, "EInvalidCast", &Exception::ClassRecord},
      {&EConvertError::ClassRecord, "EConvertError", &Exception::ClassRecord},
      {&EAccessViolation::ClassRecord, "EAccessViolation", &Exception::ClassRecord},
      {&EPrivilege::ClassRecord, "EPrivilege", &Exception::ClassRecord},
      {&EStackOverflow::ClassRecord, "EStackOverflow", &Exception::ClassRecord},
      {&EControlC::ClassRecord, "EControlC", &Exception::ClassRecord},
      {&EPropReadOnly::ClassRecord, "EPropReadOnly", &Exception::ClassRecord},
      {&EPropWriteOnly::ClassRecord, "EPropWriteOnly", &Exception::ClassRecord},
      {&EExternalException::ClassRecord, "EExternalException", &Exception::ClassRecord},
  };
  // For each class the test checks its name, its direct parent, that it descends from Exception,
  // and its type-info record.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(System::GetClassName(r.cls).View(), r.name);
    EXPECT_EQ(System::GetParentClass(r.cls), r.parent);
    EXPECT_TRUE(System::DerivesFrom(r.cls, &Exception::ClassRecord));
    // The type-info record: a class record of this class, unit "SysUtils".
    System::PTypeInfo info = System::GetTypeInfo(r.cls);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Kind, System::tkClass);
    EXPECT_EQ(System::ShortView(info->Name()), r.name);
    const std::uint8_t* data = info->Data();
    EXPECT_EQ(System::ReadAddress(data), r.cls);
    // The data begins with the class record's address, and the unit name starts 8 + 8 + 2 bytes
    // into it.
    EXPECT_EQ(System::ShortView(data + 8 + 8 + 2), "SysUtils");
  }
  // EZeroDivide sits under EMathError, so it must not count as an EIntError even though both
  // descend from Exception.
  EXPECT_FALSE(System::DerivesFrom(&EZeroDivide::ClassRecord, &EIntError::ClassRecord));
  // The runtime's ExceptionBaseClass must be this unit's Exception record.
  EXPECT_EQ(System::ExceptionBaseClass, &Exception::ClassRecord);
  // The fields that the descendants add come after Exception's.
  auto* io = static_cast<EInOutError*>(NewException(&EInOutError::ClassRecord, "io"));
  // Fields that a descendant adds lie at higher addresses than HelpContext, so Exception's fields
  // come first in every descendant.
  EXPECT_GT(reinterpret_cast<char*>(&io->IoErrorCode), reinterpret_cast<char*>(&io->HelpContext));
  io->Free();
  auto* external = static_cast<EExternalException*>(NewException(&EExternalException::ClassRecord, "x"));
  EXPECT_GT(reinterpret_cast<char*>(&external->ExceptionReport), reinterpret_cast<char*>(&external->HelpContext));
  // A newly created EExternalException starts with no report until KeepReport is called.
  EXPECT_EQ(external->ExceptionReport, nullptr);
  external->Free();
}

TEST(ExceptionClasses, ClassRecordsAndTypeInfoAreExportedByOrdinal) {
  struct Row {
    std::uint32_t recordOrdinal, typeInfoOrdinal;
    System::TClass cls;
  };
  // Each row pairs the export ordinal of a class record with that of its type-info record. Both
  // must resolve, with the right kind, to the class record and to GetTypeInfo's result.
  const Row rows[] = {{1796, 1808, &Exception::ClassRecord},      {1859, 1860, &EAbort::ClassRecord},
                      {1768, 1771, &EOutOfMemory::ClassRecord},   {1865, 1866, &EDivByZero::ClassRecord},
                      {1826, 1827, &EZeroDivide::ClassRecord},    {1753, 1754, &EAccessViolation::ClassRecord},
                      {1676, 1677, &EExternalException::ClassRecord}, {1678, 1679, &EPropWriteOnly::ClassRecord}};
  for (const Row& r : rows) {
    const System::ExportEntry* record = System::FindExportByOrdinal(r.recordOrdinal);
    const System::ExportEntry* info = System::FindExportByOrdinal(r.typeInfoOrdinal);
    // The check stops at the first ordinal that does not resolve, prints it, and never reads a
    // null entry.
    ASSERT_TRUE(record && info) << r.recordOrdinal;
    EXPECT_EQ(record->kind, System::ExportKind::ClassRecord);
    EXPECT_EQ(record->address, r.cls);
    EXPECT_EQ(info->kind, System::ExportKind::TypeInfo);
    EXPECT_EQ(info->address, System::GetTypeInfo(r.cls));
  }
}

TEST(ExceptionClasses, OutOfMemoryObjectSurvivesEveryFree) {
  ASSERT_NE(OutOfMemoryInstance, nullptr);
  EXPECT_EQ(MessageOf(OutOfMemoryInstance), "Out of memory");
  const std::int64_t before = HeapBytesInUse();
  // RaiseOutOfMemory raises the preallocated instance, so both catches receive the same object.
  const auto first = CatchAny([] { RaiseOutOfMemory(); });
  // Neither Free nor System::Free releases this object: the next raise yields the same instance
  // with its message intact, and heap use does not change.
  OutOfMemoryInstance->Free();
  System::Free(OutOfMemoryInstance);
  const auto second = CatchAny([] { RaiseOutOfMemory(); });
  EXPECT_EQ(first.object, OutOfMemoryInstance);
  EXPECT_EQ(second.object, OutOfMemoryInstance);
  EXPECT_EQ(second.message, "Out of memory");
  EXPECT_EQ(MessageOf(OutOfMemoryInstance), "Out of memory");
  EXPECT_EQ(HeapBytesInUse(), before);
}

TEST(ExceptionClasses, ExternalExceptionKeepsItsOwnCopyOfTheReport) {
  auto* e = static_cast<EExternalException*>(NewException(&EExternalException::ClassRecord, "x"));
  {
    System::Platform::ExceptionReportRecord report{0xC000001Cu, 1, nullptr, reinterpret_cast<const void*>(0x1234), 2,
                                                   {7, 8, 0, 0}};
    // KeepReport stores a copy, so changing the local record and leaving its scope does not affect
    // ExceptionReport.
    e->KeepReport(&report);
    report.exceptionNum = 0;  // the original goes away or changes
    report.parameters[0] = 0;
  }
  ASSERT_NE(e->ExceptionReport, nullptr);
  EXPECT_EQ(e->ExceptionReport->exceptionNum, 0xC000001Cu);
  EXPECT_EQ(e->ExceptionReport->exceptionAddress, reinterpret_cast<const void*>(0x1234));
  EXPECT_EQ(e->ExceptionReport->parameterCount, 2u);
  EXPECT_EQ(e->ExceptionReport->parameters[0], 7u);
  EXPECT_EQ(e->ExceptionReport->parameters[1], 8u);
  e->Free();
}

}  // namespace
