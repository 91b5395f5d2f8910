// Protected blocks for C++ code: try-except, try-finally and
// class-selected handlers over real exception frames.
//
//   TryExcept([&] { ... }, [&](TObject* e) { ... });
//   TryFinally([&] { ... }, [&] { ... });
//   TryOn([&] { ... }, On(&EFooClass, [&](TObject* e) { ... }), OnAny([&](TObject* e) { ... }));
//
// The exception object belongs to the machinery: it is released when the
// handler block ends. Inside a handler, ReraiseException() hands the same
// exception to the frames outside. Finally blocks run when the protected
// block ends normally and while an exception unwinds past it, after the
// search found the handler. C++ exceptions that are not raised through the
// frames (and a thread's end) pass through: the frame is unlinked on the
// way, and a finally block runs for a C++ exception but not for a thread's
// end.
//
// A processor fault unwinds the function it happens in like a throw. With
// g++ (-fnon-call-exceptions) destructors of that function's locals run;
// clang only supports unwinding out of such a function, so under clang a
// faulting instruction belongs in a function without locals that need
// destructors.
#pragma once
#include <cxxabi.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "runtime/exception_frames.h"

namespace System {

namespace detail {

template <class Block>
void CallBlock(void* block) {
  (*static_cast<Block*>(block))();
}

// The protected block runs in a call through a pointer the compiler cannot
// see through, so that a processor fault inside it is inside the frame's
// `try` however the compiler inlined the block or concluded that the code
// in it cannot throw (clang does that for code without calls).
template <class Block>
void RunProtected(Block& block) {
  void (*volatile call)(void*) = &CallBlock<Block>;
  call(&block);
}

template <class Block>
void CallFinallyBlock(void* block) {
  (*static_cast<Block*>(block))();
}

// Unlinks the frame when the protected block is left by something other
// than the normal end (nothing to do when a raise already unwound it).
struct LinkedFrame {
  ExceptionFrame frame;
  ~LinkedFrame() { UnlinkExceptionFrame(&frame); }
};

// Ends the handler block of `frame`. When the block is left by a foreign
// C++ exception or the thread's end, the exception being handled is
// released here instead of by LeaveExcept.
struct HandlerBlockGuard {
  ExceptionFrame* frame;
  ~HandlerBlockGuard() {
    if (RemoveActiveException(&frame->active)) FreeObject(frame->active.object);
    UnlinkExceptionFrame(frame);
  }
};

template <class Handler>
void RunHandlerBlock(ExceptionFrame* frame, Handler& handler) {
  HandlerBlockGuard guard{frame};
  handler(frame->active.object);
  LeaveExcept();
}

}  // namespace detail

// A class-selected handler; a nil class takes every exception.
template <class Fn>
struct OnClass {
  const TClassRecord* classRef;
  Fn fn;
};

template <class Fn>
OnClass<Fn> On(const TClassRecord* classRef, Fn fn) {
  return OnClass<Fn>{classRef, std::move(fn)};
}

template <class Fn>
OnClass<Fn> OnAny(Fn fn) {
  return OnClass<Fn>{nullptr, std::move(fn)};
}

template <class Body, class Handler>
void TryExcept(Body&& body, Handler&& handler) {
  detail::LinkedFrame linked;
  ExceptionFrame& frame = linked.frame;
  frame.blockContext = &handler;
  LinkExceptionFrame(&frame, HandleAnyException);
  try {
    detail::RunProtected(body);
  } catch (const FrameTransfer& t) {
    if (t.Target() != &frame) throw;
    detail::RunHandlerBlock(&frame, handler);
  }
}

template <class Body, class Finally>
void TryFinally(Body&& body, Finally&& finally) {
  detail::LinkedFrame linked;
  ExceptionFrame& frame = linked.frame;
  frame.finallyBlock = &detail::CallFinallyBlock<std::remove_reference_t<Finally>>;
  frame.blockContext = &finally;
  LinkExceptionFrame(&frame, HandleFinally);
  try {
    detail::RunProtected(body);
  } catch (abi::__forced_unwind&) {
    throw;  // the thread ends: finally blocks do not run for that
  } catch (...) {
    // A raise has unwound the frame and run the block already; anything
    // else leaves the frame still linked.
    if (Platform::IsRegistrationLinked(&frame.registration)) {
      UnlinkExceptionFrame(&frame);
      frame.registration.handler = nullptr;
      finally();
    }
    throw;
  }
  LeaveFinally(&frame);
}

template <class Body, class... Fns>
void TryOn(Body&& body, OnClass<Fns>... handlers) {
  constexpr std::size_t n = sizeof...(Fns);
  static_assert(n > 0, "at least one handler");
  const SelectorEntry entries[n] = {SelectorEntry{handlers.classRef, &handlers}...};
  const SelectorTable table{static_cast<std::uint32_t>(n), entries};
  detail::LinkedFrame linked;
  ExceptionFrame& frame = linked.frame;
  frame.selectors = &table;
  LinkExceptionFrame(&frame, HandleOnException);
  try {
    detail::RunProtected(body);
  } catch (const FrameTransfer& t) {
    if (t.Target() != &frame) throw;
    const std::size_t chosen = static_cast<std::size_t>(frame.selected - entries);
    auto dispatch = [&](TObject* object) {
      std::size_t i = 0;
      ((i++ == chosen ? (void)handlers.fn(object) : (void)0), ...);
    };
    detail::RunHandlerBlock(&frame, dispatch);
  }
}

}  // namespace System
