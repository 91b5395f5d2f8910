// Dynamic methods and message handlers: look-up through the dynamic tables
// of a class and its ancestors, and calls through them.
#pragma once
#include <cstdint>

#include "runtime/class_model.h"

namespace System {

// The code address for `index` in the dynamic table of `cls` or of the
// nearest ancestor that has one; false when no class in the chain has it.
bool LookupDynamic(TClass cls, std::int32_t index, const void** code);

// The code address of a dynamic method, looked up in the instance's class
// or in the given class; runtime error 210 at the caller when no class in
// the chain defines `index`.
const void* GetDynamicOfInstance(std::int32_t index, const TObject* instance);
const void* GetDynamicOfClass(std::int32_t index, TClass cls);

// Calls the dynamic method `index` of the instance's class. `Signature` is
// the method's own, e.g. CallDynamic<void(TObject*)>(-1, component, sender).
template <class Signature>
struct DynamicCall;
template <class R, class... A>
struct DynamicCall<R(A...)> {
  using Code = R (*)(TObject*, A...);
  static R OfInstance(std::int32_t index, TObject* instance, A... args) {
    auto code = reinterpret_cast<Code>(const_cast<void*>(GetDynamicOfInstance(index, instance)));
    return code(instance, static_cast<A&&>(args)...);
  }
};
template <class Signature, class... A>
decltype(auto) CallDynamic(std::int32_t index, TObject* instance, A&&... args) {
  return DynamicCall<Signature>::OfInstance(index, instance, static_cast<A&&>(args)...);
}

// The message-handler shape, the one the exported helpers call.
void CallDynamicOfInstance(std::int32_t index, TObject* instance, void* argument);
void CallDynamicOfClass(std::int32_t index, TClass cls, void* argument);

}  // namespace System
