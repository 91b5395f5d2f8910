// The class model: TObject, class records, construction and destruction,
// type tests, and the description that generates a class's record.
//
// A class in any namespace is declared with TAVRIL_CLASS and described once,
// in one .cpp file, with TAVRIL_DESCRIBE_CLASS:
//
//   // sysutils/exceptions.h
//   namespace SysUtils {
//   class Exception : public System::TObject {
//     TAVRIL_CLASS(Exception, System::TObject)   // leaves the access public
//    public:
//     System::ShortString<255> message;           // C++ members: zero state only
//     void Create(std::string_view text) { message.Assign(text); }  // the constructor body
//     void Destroy() override { /* release what it holds */ Inherited::Destroy(); }
//   };
//   }
//
//   // sysutils/exceptions.cpp
//   TAVRIL_DESCRIBE_CLASS(SysUtils::Exception, "SysUtils");
//   // (optional parts follow the unit name: System::Properties(...),
//   //  System::Methods(...), System::Fields(...), System::Dynamics(...),
//   //  System::Slots(...); see class_description.h)
//
//   // creating and raising one
//   auto* e = System::Create<SysUtils::Exception>("Disk full");
//   System::RaiseObject(e);                    // exception_frames.h
//   // catching it by class
//   System::TryOn([&] { ... },
//                 System::On(&SysUtils::Exception::ClassRecord, [&](System::TObject* x) { ... }));
//
// A virtual constructor through a class reference:
//   TItem* item = System::CreateAs<TItem>(cls, args...);   // runs the virtual TItem::Create
// Type tests: System::Is<C>(object), System::As<C>(object) (runtime error
// index 10 when it is not a C), IsInstanceOf, DerivesFrom.
//
// Rules: a C++ constructor only establishes the zero state (default member
// initialisers; the instance memory is zero-filled before it runs). The
// class's constructor is a member named `Create` that runs on the fully built
// object, so virtual calls in it reach the most-derived overrides; the
// factory (Create<C>, CreateFromClass) allocates through the class's
// AllocateInstance, runs that member, and releases the instance with Free
// when the member raises. Destruction is the virtual member `Destroy`
// (each override ends with Inherited::Destroy()), then ReleaseInstance runs
// the C++ destructor and returns the memory to the runtime heap. Instances
// never come from `new`/`delete`; use Create and Free.
#pragma once
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "runtime/class_record.h"
#include "runtime/short_string.h"

namespace System {

class TObject {
 public:
  TObject() = default;
  virtual ~TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  // Instances come from the factory only.
  static void* operator new(std::size_t) = delete;
  static void* operator new[](std::size_t) = delete;
  // Only reached from a virtual destructor; nothing calls delete on an instance.
  static void operator delete(void*) {}

  static const TClassRecord ClassRecord;
  using Self = TObject;

  // ---- the constructor and destructor bodies
  // TObject's constructor does nothing beyond allocation.
  void Create() {}
  // The destructor body; TObject's does nothing. Overrides end with
  // Inherited::Destroy().
  virtual void Destroy() {}

  // ---- the four operations of the class record header
  // Called for a message no class in the chain handles; does nothing.
  virtual void UnhandledMessage(void* message);
  // Allocates a zero-filled instance of `cls` from the heap and builds its
  // zero state; nil when the heap's error hook answers nil.
  static TObject* AllocateInstance(TClass cls);
  // Runs the C++ destructor and returns the memory to the heap.
  virtual void ReleaseInstance();

  // Destroy with free flag 1: the class's Destroy, then its ReleaseInstance.
  void Free() { classRef_->destroy(this, 1); }

  TClass GetClass() const { return classRef_; }
  ShortString<255> GetClassName() const;
  bool IsInstanceOf(TClass cls) const;

  // Dispatches a message record (its first 4 bytes: the message number) to
  // the handler in the dynamic tables, else to UnhandledMessage.
  void RouteMessage(void* message);
  // Address of the published field `name`, or nil.
  void* FindField(ConstShortStringPtr name);

 private:
  friend struct ObjectAccess;
  const TClassRecord* classRef_ = nullptr;
};

// ---- operations on class references
ShortString<255> GetClassName(TClass cls);
bool HasClassName(TClass cls, ConstShortStringPtr name);
TClass GetParentClass(TClass cls);
PTypeInfo GetTypeInfo(TClass cls);
std::uint32_t GetInstanceSize(TClass cls);
bool DerivesFrom(TClass cls, TClass ancestor);
// Code address of the published method `name` of the class or an ancestor.
const void* FindMethod(TClass cls, ConstShortStringPtr name);
// Name of the published method at `code` (empty when none).
ShortString<255> FindMethodName(TClass cls, const void* code);
// Makes caller-supplied memory of instance-size bytes an instance.
TObject* PrepareInstance(TClass cls, void* memory);

// ---- construction and destruction
// The constructor body a factory runs, with its context.
using ConstructorBody = void (*)(TObject* instance, void* context);

// Runs a constructor. With `allocate` non-zero, `first` is a class
// reference: the instance comes from the class's AllocateInstance, the body
// runs with it, and if the body raises the instance is released with Free
// and the exception goes on. With `allocate` 0, `first` is an existing
// instance and only the body runs. Returns the instance (nil when the
// allocation gave nil).
TObject* ConstructorEnter(const void* first, std::uint32_t allocate, ConstructorBody body, void* context);
// End of a destructor: releases the instance when `freeFlag` is non-zero.
void DestructorLeave(TObject* instance, std::uint32_t freeFlag);
// Nil-safe Free.
void Free(TObject* object);
inline void FreeObject(TObject* object) { Free(object); }

// ---- type tests
bool IsInstanceOf(TClass cls, const TObject* object);
// `object` when it is nil or an instance of `cls`; otherwise runtime error
// index 10 at the caller.
TObject* CheckedCast(TClass cls, TObject* object);

// Placed in abstract virtual slots: runtime error 210 at the caller.
[[noreturn]] void AbstractMethodCalled();

// Class matching of exception handlers: `cls` or an ancestor is `ancestor`,
// or a copy of it (same instance size and class name, type-info records
// whose names have the same length and the same unit name).
bool ClassMatches(TClass cls, TClass ancestor);

// TObject's class record (also TObject::ClassRecord).
extern const TClassRecord& TObjectClass;

// ---- templates over C++ types

template <class C>
constexpr TClass ClassOf() {
  return &C::ClassRecord;
}

// Creates an instance of `cls` (a class reference of C or a descendant) and
// runs `body(instance)` as its constructor.
template <class Body>
TObject* CreateFromClass(TClass cls, Body&& body) {
  auto run = [](TObject* instance, void* context) { (*static_cast<std::remove_reference_t<Body>*>(context))(instance); };
  return ConstructorEnter(cls, 1, run, &body);
}

// Creates an instance of C and runs C's Create(args...).
template <class C, class... Args>
C* Create(Args&&... args) {
  auto body = [&](TObject* instance) { static_cast<C*>(instance)->Create(std::forward<Args>(args)...); };
  return static_cast<C*>(CreateFromClass(ClassOf<C>(), body));
}

// A virtual constructor called through a class reference: creates an
// instance of `cls` (Base or a descendant) and runs Base's virtual
// Create(args...), which reaches the override of the instance's class.
template <class Base, class... Args>
Base* CreateAs(TClass cls, Args&&... args) {
  auto body = [&](TObject* instance) { static_cast<Base*>(instance)->Create(std::forward<Args>(args)...); };
  return static_cast<Base*>(CreateFromClass(cls, body));
}

template <class C>
bool Is(const TObject* object) {
  return IsInstanceOf(ClassOf<C>(), object);
}

template <class C>
C* As(TObject* object) {
  return static_cast<C*>(CheckedCast(ClassOf<C>(), object));
}

namespace detail {

// Thunks of the four header slots: each calls the class's own implementation.
template <class C>
void UnhandledMessageOf(TObject* self, void* message) {
  static_cast<C*>(self)->C::UnhandledMessage(message);
}
template <class C>
TObject* AllocateInstanceOf(TClass cls) {
  return C::AllocateInstance(cls);
}
template <class C>
void ReleaseInstanceOf(TObject* self) {
  static_cast<C*>(self)->C::ReleaseInstance();
}
template <class C>
void DestroyOf(TObject* self, std::uint32_t freeFlag) {
  static_cast<C*>(self)->C::Destroy();
  DestructorLeave(self, freeFlag);
}
template <class C>
TObject* InitializeInstanceOf(void* memory) {
  return ::new (memory) C();
}

}  // namespace detail

}  // namespace System

// Declares the class record of a class and names its parent `Inherited`.
// Put it first in the class body; it leaves the access public.
#define TAVRIL_CLASS(Class, Parent)                                              \
 public:                                                                         \
  using Inherited = Parent;                                                      \
  using Self = Class;                                                            \
  static const ::System::TClassRecord ClassRecord;

#include "runtime/class_description.h"
