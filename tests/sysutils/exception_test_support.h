// Helpers for the exception tests: catching whatever a block raises and
// looking at it before the handler releases it.
#pragma once
#include <string>

#include "runtime/exception_blocks.h"
#include "sysutils/exceptions.h"

namespace SysUtilsTest {

// What a raised exception looked like in its handler.
struct Caught {
  bool raised = false;
  System::TObject* object = nullptr;  // only for identity checks: released after the handler
  const void* address = nullptr;
  std::string className;
  std::string message;  // empty when the object is not an Exception
  std::int32_t helpContext = 0;
};

template <class Body>
Caught CatchAny(Body&& body) {
  Caught c;
  System::TryExcept(body, [&](System::TObject* e) {
    c.raised = true;
    c.object = e;
    c.address = System::ActiveExceptions() ? System::ActiveExceptions()->exceptionAddress : nullptr;
    c.className = std::string(e->GetClassName().View());
    if (e->IsInstanceOf(&SysUtils::Exception::ClassRecord)) {
      auto* x = static_cast<SysUtils::Exception*>(e);
      c.message = std::string(x->ReadMessage().View());
      c.helpContext = x->HelpContext;
    }
  });
  return c;
}

}  // namespace SysUtilsTest
