/*
 * Resolves dynamic-method and message-handler indices to code by scanning dynamic tables along the
 * parent chain, and calls the code it finds. The getter and caller variants, for an instance's
 * class or a given class, end the program with runtime error 210 at the caller's address when no
 * class in the chain has the index. RouteMessage instead hands a miss, or a negative number, to
 * the class's unhandled-message slot. AbstractMethodCalled raises the same error 210.
 */
#include "runtime/dynamic_methods.h"

#include "runtime/exports.h"
#include "runtime/termination.h"

namespace System {

bool LookupDynamic(TClass cls, std::int32_t index, const void** code) {
  for (TClass c = cls; c; c = c->parent) {
    const std::uint8_t* table = c->dynamicTable;
    if (!table) continue;
    // Layout: 4-byte count, count 4-byte indices, then count 8-byte code addresses.
    const std::uint32_t count = ReadU32(table);
    const std::uint8_t* indices = table + 4;
    for (std::uint32_t i = 0; i < count; ++i) {
      if (ReadI32(indices + 4 * i) == index) {
        *code = ReadAddress(indices + 4 * count + kAddressSize * i);
        return true;
      }
    }
  }
  return false;
}

__attribute__((noinline)) const void* GetDynamicOfClass(std::int32_t index, TClass cls) {
  const void* code;
  // noinline keeps the return address at the caller, so the error is reported there.
  if (!LookupDynamic(cls, index, &code)) TerminateProgram(210, __builtin_return_address(0));
  return code;
}

__attribute__((noinline)) const void* GetDynamicOfInstance(std::int32_t index, const TObject* instance) {
  const void* code;
  if (!LookupDynamic(instance->GetClass(), index, &code)) TerminateProgram(210, __builtin_return_address(0));
  return code;
}

using MessageCode = void (*)(TObject*, void*);
using ClassMessageCode = void (*)(TClass, void*);

__attribute__((noinline)) void CallDynamicOfInstance(std::int32_t index, TObject* instance, void* argument) {
  const void* code;
  if (!LookupDynamic(instance->GetClass(), index, &code)) TerminateProgram(210, __builtin_return_address(0));
  reinterpret_cast<MessageCode>(const_cast<void*>(code))(instance, argument);
}

__attribute__((noinline)) void CallDynamicOfClass(std::int32_t index, TClass cls, void* argument) {
  const void* code;
  if (!LookupDynamic(cls, index, &code)) TerminateProgram(210, __builtin_return_address(0));
  reinterpret_cast<ClassMessageCode>(const_cast<void*>(code))(cls, argument);
}

void TObject::RouteMessage(void* message) {
  std::int32_t number;
  // The first 4 bytes of a message are its number.
  std::memcpy(&number, message, sizeof number);
  const void* code;
  // Negative numbers are dynamic methods, never messages.
  if (number >= 0 && LookupDynamic(classRef_, number, &code)) {
    reinterpret_cast<MessageCode>(const_cast<void*>(code))(this, message);
    return;
  }
  // The unhandled-message slot of the instance's own class receives the whole message.
  classRef_->unhandledMessage(this, message);
}

__attribute__((noinline)) void AbstractMethodCalled() { TerminateProgram(210, __builtin_return_address(0)); }

namespace {
void RouteMessageExport(TObject* self, void* message) { self->RouteMessage(message); }
}  // namespace

TAVRIL_EXPORT(2162, "RouteMessage", Routine, &RouteMessageExport);
TAVRIL_EXPORT(2308, "AbstractMethodCalled", Routine, &AbstractMethodCalled);
TAVRIL_EXPORT(2350, "CallDynamicOfInstance", Routine, &CallDynamicOfInstance);
TAVRIL_EXPORT(2266, "CallDynamicOfClass", Routine, &CallDynamicOfClass);
TAVRIL_EXPORT(2364, "GetDynamicOfInstance", Routine, &GetDynamicOfInstance);
TAVRIL_EXPORT(2281, "GetDynamicOfClass", Routine, &GetDynamicOfClass);

}  // namespace System
