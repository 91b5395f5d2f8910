// Making and releasing instances: allocation through the class record,
// constructors protected against raising bodies, destructors and Free.
#include <cstring>

#include "runtime/class_model.h"
#include <cxxabi.h>

#include "runtime/exception_internal.h"
#include "runtime/exports.h"
#include "runtime/heap.h"
#include "runtime/termination.h"

namespace System {

struct ObjectAccess {
  static void SetClass(TObject* object, TClass cls) { object->classRef_ = cls; }
};

namespace {

// Zero-fills the block, builds the C++ zero state and records the class.
TObject* MakeInstance(TClass cls, void* memory) {
  std::memset(memory, 0, cls->instanceSize);
  // A class that cannot have instances (abstract on the C++ side).
  if (!cls->initializeInstance) TerminateProgram(210, __builtin_return_address(0));
  TObject* object = cls->initializeInstance(memory);
  ObjectAccess::SetClass(object, cls);
  return object;
}

constexpr std::uint32_t kHeapAlignment = 8;

// Size of the heap block that holds an instance of `cls`.
std::uint32_t BlockSize(TClass cls) {
  return cls->instanceAlignment > kHeapAlignment ? cls->instanceSize + cls->instanceAlignment : cls->instanceSize;
}

}  // namespace

__attribute__((noinline)) TObject* TObject::AllocateInstance(TClass cls) {
  void* block = AllocateMemory(BlockSize(cls));
  if (!block) return nullptr;  // the heap's error hook answered nil
  if (cls->instanceAlignment <= kHeapAlignment) return MakeInstance(cls, block);
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t align = cls->instanceAlignment;
  const std::uintptr_t at = (start + kHeapAlignment + align - 1) & ~(align - 1);
  const std::uint64_t distance = at - start;
  std::memcpy(reinterpret_cast<void*>(at - kHeapAlignment), &distance, sizeof distance);
  return MakeInstance(cls, reinterpret_cast<void*>(at));
}

TObject* PrepareInstance(TClass cls, void* memory) { return MakeInstance(cls, memory); }

void TObject::ReleaseInstance() {
  const TClass cls = classRef_;
  unsigned char* block = reinterpret_cast<unsigned char*>(this);
  if (cls->instanceAlignment > kHeapAlignment) {
    std::uint64_t distance;
    std::memcpy(&distance, block - kHeapAlignment, sizeof distance);
    block -= distance;
  }
  this->~TObject();
  TryRelease(block, BlockSize(cls));  // a rejected block is not reported
}

void TObject::UnhandledMessage(void*) {}

namespace {

// The frame of a constructor that allocated: an exception unwinding past it
// releases the half-built instance.
std::uint32_t ReleaseHalfBuiltInstance(Platform::ExceptionReportRecord* report,
                                       Platform::ExceptionRegistration* registration, Platform::ContextRecord*,
                                       void*) {
  if (!IsUnwinding(report) || IsTerminationException(report->exceptionNum)) return Platform::XCPT_CONTINUE_SEARCH;
  ExceptionFrame* frame = FrameOf(registration);
  frame->registration.handler = ContinueSearchStub;  // once only
  Free(static_cast<TObject*>(frame->blockContext));
  return Platform::XCPT_CONTINUE_SEARCH;
}

}  // namespace

void DestructorLeave(TObject* instance, std::uint32_t freeFlag) {
  if (freeFlag) instance->GetClass()->releaseInstance(instance);
}

void Free(TObject* object) {
  if (object) object->GetClass()->destroy(object, 1);
}

TObject* ConstructorEnter(const void* first, std::uint32_t allocate, ConstructorBody body, void* context) {
  if (!allocate) {
    TObject* instance = static_cast<TObject*>(const_cast<void*>(first));
    body(instance, context);
    return instance;
  }
  TClass cls = static_cast<TClass>(first);
  TObject* instance = cls->allocateInstance(cls);
  if (!instance) return nullptr;
  // The frame releases the instance when the body raises; the exception
  // goes on to the frames outside.
  ExceptionFrame frame;
  frame.blockContext = instance;
  LinkExceptionFrame(&frame, ReleaseHalfBuiltInstance);
  try {
    body(instance, context);
  } catch (abi::__forced_unwind&) {
    UnlinkExceptionFrame(&frame);
    throw;  // the thread ends
  } catch (...) {
    // A raise has unwound the frame and released the instance already; a
    // C++ exception of another kind leaves the frame linked.
    if (Platform::IsRegistrationLinked(&frame.registration)) {
      UnlinkExceptionFrame(&frame);
      Free(instance);
    }
    throw;
  }
  UnlinkExceptionFrame(&frame);
  return instance;
}

namespace {

// The exported forms of the class-record operations.
TObject* AllocateInstanceExport(TClass cls) { return cls->allocateInstance(cls); }
void ReleaseInstanceExport(TObject* self) { self->GetClass()->releaseInstance(self); }
void UnhandledMessageExport(TObject* self, void* message) { self->GetClass()->unhandledMessage(self, message); }
void DestroyExport(TObject* self, std::uint32_t freeFlag) { self->GetClass()->destroy(self, freeFlag); }
void NothingToRun(TObject*, void*) {}
// TObject's Create: allocation and protection only.
TObject* CreateExport(const void* first, std::uint32_t allocate) {
  return ConstructorEnter(first, allocate, NothingToRun, nullptr);
}

}  // namespace

TAVRIL_EXPORT(2178, "Create", Routine, &CreateExport);
TAVRIL_EXPORT(2166, "Destroy", Routine, &DestroyExport);
TAVRIL_EXPORT(2174, "Free", Routine, static_cast<void (*)(TObject*)>(&Free));
TAVRIL_EXPORT(2168, "AllocateInstance", Routine, &AllocateInstanceExport);
TAVRIL_EXPORT(2167, "ReleaseInstance", Routine, &ReleaseInstanceExport);
TAVRIL_EXPORT(2171, "PrepareInstance", Routine, &PrepareInstance);
TAVRIL_EXPORT(2170, "UnhandledMessage", Routine, &UnhandledMessageExport);
TAVRIL_EXPORT(2286, "ConstructorEnter", Routine, &ConstructorEnter);
TAVRIL_EXPORT(2288, "DestructorLeave", Routine, &DestructorLeave);

}  // namespace System
