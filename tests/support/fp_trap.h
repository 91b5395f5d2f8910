// Test helpers for the x87 unit: run code under the runtime's default
// control word and observe which arithmetic trap, if any, it raises.
#pragma once
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "runtime/fpu_control.h"

namespace TestSupport {

enum class FpTrap { None, DivideByZero, Overflow, Invalid, Other };

inline const char* FpTrapName(FpTrap t) {
  switch (t) {
    case FpTrap::None: return "None";
    case FpTrap::DivideByZero: return "DivideByZero";
    case FpTrap::Overflow: return "Overflow";
    case FpTrap::Invalid: return "Invalid";
    case FpTrap::Other: return "Other";
  }
  return "?";
}

// valgrind emulates the x87 unit with 64-bit doubles and ignores unmasked
// exceptions: extended-precision and trap tests skip under it.
inline bool RunningUnderValgrind() {
  const char* p = std::getenv("LD_PRELOAD");
  if (p && std::strstr(p, "vgpreload")) return true;
  volatile long double one = 1.0L, tiny = 0x1p-63L;
  return (one + tiny) == one;  // 64-bit significand lost
}

namespace detail {
inline thread_local sigjmp_buf* trapJump = nullptr;
inline thread_local int trapCode = 0;

inline void TrapHandler(int, siginfo_t* info, void*) {
  trapCode = info->si_code;
  siglongjmp(*trapJump, 1);
}
}  // namespace detail

// Loads the default control word (0x1332) for the scope and restores the
// previous one afterwards.
class FpuTrapScope {
 public:
  FpuTrapScope() : saved_(System::GetControlWord()) { System::ResetCoprocessor(); }
  ~FpuTrapScope() {
    System::ClearFpExceptions();
    System::SetControlWord(saved_);
  }

 private:
  std::uint16_t saved_;
};

// Runs fn under control word 0x1332 and reports the trap it raised. After a
// trap the unit is re-initialised (the signal handler leaves it masked).
// fn must not own resources that need destructors: a trap jumps out of it.
template <class Fn>
FpTrap ExpectFpTrap(Fn&& fn) {
  struct sigaction sa {}, old {};
  sa.sa_sigaction = detail::TrapHandler;
  sa.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGFPE, &sa, &old);
  sigjmp_buf jump;
  sigjmp_buf* outer = detail::trapJump;
  detail::trapJump = &jump;
  FpTrap result = FpTrap::None;
  std::uint16_t saved = System::GetControlWord();
  if (sigsetjmp(jump, 1) == 0) {
    System::ResetCoprocessor();
    std::forward<Fn>(fn)();
    System::FpWait();
  } else {
    switch (detail::trapCode) {
      case FPE_FLTDIV: case FPE_INTDIV: result = FpTrap::DivideByZero; break;
      case FPE_FLTOVF: result = FpTrap::Overflow; break;
      case FPE_FLTINV: case FPE_FLTSUB: result = FpTrap::Invalid; break;
      default: result = FpTrap::Other; break;
    }
  }
  System::ClearFpExceptions();
  System::SetControlWord(saved);
  detail::trapJump = outer;
  sigaction(SIGFPE, &old, nullptr);
  return result;
}

}  // namespace TestSupport
