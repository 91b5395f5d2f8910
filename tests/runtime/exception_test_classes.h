// Exception classes for the dispatch tests, built on the runtime's root
// class: a small tree, a copy of one class record as another module would
// carry it, and hooks standing in for the standard utilities' conversion of
// OS exceptions into objects.
#pragma once
#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/class_model.h"
#include "runtime/exception_hooks.h"
#include "runtime/platform/exceptions.h"

namespace TestExceptions {

inline std::atomic<int> destroyed{0};

class TestError : public System::TObject {
  TAVRIL_CLASS(TestError, System::TObject)
 public:
  void Destroy() override {
    ++destroyed;
    Inherited::Destroy();
  }
  int id = 0;
  std::uint32_t osException = 0;
};

class EBase : public TestError {
  TAVRIL_CLASS(EBase, TestError)
};
class EDerived : public EBase {
  TAVRIL_CLASS(EDerived, EBase)
};
class EOther : public TestError {
  TAVRIL_CLASS(EOther, TestError)
};
class EOs : public EBase {
  TAVRIL_CLASS(EOs, EBase)
};

inline const System::TClassRecord& EBaseClass = EBase::ClassRecord;
inline const System::TClassRecord& EDerivedClass = EDerived::ClassRecord;
inline const System::TClassRecord& EOtherClass = EOther::ClassRecord;
inline const System::TClassRecord& EOsClass = EOs::ClassRecord;

// A class type-info record as another module would carry it: kind, name,
// class, parent, property count, unit name, empty property table.
std::vector<std::uint8_t> ClassTypeInfoImage(std::string_view name, std::string_view unit, System::TClass cls);

// A copy of `of` with another type-info record, instance size and parent.
System::TClassRecord RecordCopy(const System::TClassRecord& of, const std::vector<std::uint8_t>& typeInfo,
                                std::uint32_t instanceSize, System::TClass parent);

// EBase as a second module would describe it: another record, same values.
extern const System::TClassRecord& EBaseCopyClass;

// An instance of `cls` (TestError or a descendant) with the given id.
TestError* Make(const System::TClassRecord* cls, int id = 0);

inline System::TObject* ObjectOfOsException(System::Platform::ExceptionReportRecord* report) {
  TestError* e = Make(&EOsClass);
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
