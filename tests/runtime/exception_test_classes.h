// Exception classes for the dispatch tests, built on the runtime's root
// class: a small tree, a copy of one class record as another module would
// carry it, and hooks standing in for the standard utilities' conversion of
// OS exceptions into objects.
#pragma once
#include <atomic>
#include <cstdint>

#include "runtime/exception_hooks.h"
#include "runtime/exception_object.h"
#include "runtime/platform/exceptions.h"

namespace TestExceptions {

inline std::atomic<int> destroyed{0};

class TestError : public System::TObject {
 public:
  TestError(const System::TClassRecord* cls, int id) : TObject(cls), id(id) {}
  ~TestError() override { ++destroyed; }
  int id;
  std::uint32_t osException = 0;
};

inline constexpr unsigned char kUnit[] = "\x08" "TestUnit";
inline constexpr unsigned char kOtherUnit[] = "\x09" "OtherUnit";
inline constexpr unsigned char kEBase[] = "\x05" "EBase";
inline constexpr unsigned char kEDerived[] = "\x08" "EDerived";
inline constexpr unsigned char kEOther[] = "\x06" "EOther";
inline constexpr unsigned char kEOs[] = "\x03" "EOs";

inline const System::ClassTypeInfo kEBaseInfo{kEBase, kUnit};
inline const System::ClassTypeInfo kEDerivedInfo{kEDerived, kUnit};
inline const System::ClassTypeInfo kEOtherInfo{kEOther, kUnit};
inline const System::ClassTypeInfo kEOsInfo{kEOs, kUnit};

inline const System::TClassRecord EBaseClass{&kEBaseInfo, kEBase, sizeof(TestError), &System::TObjectClass};
inline const System::TClassRecord EDerivedClass{&kEDerivedInfo, kEDerived, sizeof(TestError), &EBaseClass};
inline const System::TClassRecord EOtherClass{&kEOtherInfo, kEOther, sizeof(TestError), &System::TObjectClass};
inline const System::TClassRecord EOsClass{&kEOsInfo, kEOs, sizeof(TestError), &EBaseClass};

// EBase as a second module would describe it: another record, same values.
inline const System::ClassTypeInfo kEBaseCopyInfo{kEBase, kUnit};
inline const System::TClassRecord EBaseCopyClass{&kEBaseCopyInfo, kEBase, sizeof(TestError), &System::TObjectClass};

inline TestError* Make(const System::TClassRecord* cls, int id = 0) { return new TestError(cls, id); }

inline System::TObject* ObjectOfOsException(System::Platform::ExceptionReportRecord* report) {
  auto* e = new TestError(&EOsClass, 0);
  e->osException = report->exceptionNum;
  return e;
}

inline const System::TClassRecord* ClassOfOsException(System::Platform::ExceptionReportRecord*) {
  return &EOsClass;
}

// Installs the conversion hooks for the scope. The hooks are read by code
// the compiler does not see being called (a fault's handler), so the stores
// must not be dropped or moved past the faulting code: hence the barrier.
struct OsExceptionHooks {
  OsExceptionHooks() {
    System::OsExceptionObjectHook = ObjectOfOsException;
    System::OsExceptionClassHook = ClassOfOsException;
    __asm__ __volatile__("" ::: "memory");
  }
  ~OsExceptionHooks() {
    System::OsExceptionObjectHook = nullptr;
    System::OsExceptionClassHook = nullptr;
  }
};

inline std::uint32_t OsNumber(System::TObject* e) { return static_cast<TestError*>(e)->osException; }
inline int IdOf(System::TObject* e) { return static_cast<TestError*>(e)->id; }

}  // namespace TestExceptions
