#include "runtime/platform/fault_signals.h"
#include "runtime/platform/signal_defaults.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "runtime/platform/process.h"

namespace System::Platform {
namespace {

constexpr std::size_t kAltStackSize = 256 * 1024;
constexpr std::size_t kPage = 4096;
// Faults this far below the lowest stack address still count as a stack
// overflow (the system keeps a gap of unmapped pages below a stack).
constexpr std::uintptr_t kStackGap = 1u << 20;

std::atomic<BreakSignalFilter> breakFilter{nullptr};

// The calling thread's alternate signal stack and real stack bounds.
struct AltStack {
  void* region = nullptr;  // guard page + stack
  std::uintptr_t stackLow = 0;   // lowest address of the thread's stack mapping (guard included)
  std::uintptr_t stackHigh = 0;
  std::uintptr_t guardEnd = 0;   // first usable address above the guard
  ~AltStack() {
    if (!region) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    munmap(region, kAltStackSize + kPage);
  }
};
thread_local AltStack altStack;

void RecordStackBounds(AltStack& a) {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
  void* addr = nullptr;
  std::size_t size = 0;
  std::size_t guard = 0;
  if (pthread_attr_getstack(&attr, &addr, &size) == 0) {
    pthread_attr_getguardsize(&attr, &guard);
    a.stackLow = reinterpret_cast<std::uintptr_t>(addr);
    a.stackHigh = a.stackLow + size;
    a.guardEnd = a.stackLow + guard;
  }
  pthread_attr_destroy(&attr);
}

bool IsStackOverflow(std::uintptr_t faultAddress, std::uintptr_t sp) {
  const AltStack& a = altStack;
  if (!a.stackLow) return false;
  std::uintptr_t low = a.stackLow > kStackGap ? a.stackLow - kStackGap : 0;
  bool nearEnd = faultAddress >= low && faultAddress < a.guardEnd + kPage;
  // The stack pointer itself is at the end of the stack, not somewhere
  // else with a wild pointer that happens to point there.
  bool spAtEnd = sp < a.guardEnd + 64 * kPage;
  return nearEnd && spAtEnd;
}

// Instructions that need privilege: a general protection fault on one of
// them is a privileged-instruction exception, any other one an access
// violation.
bool IsPrivilegedInstruction(const unsigned char* ip) {
  if (!ip) return false;
  unsigned char b = ip[0];
  if (b == 0xF4 || b == 0xFA || b == 0xFB) return true;          // hlt, cli, sti
  if ((b >= 0xE4 && b <= 0xE7) || (b >= 0xEC && b <= 0xEF)) return true;  // in, out
  if (b >= 0x6C && b <= 0x6F) return true;                        // ins, outs
  if (b == 0x0F) {
    unsigned char c = ip[1];
    return c == 0x06 || c == 0x08 || c == 0x09 || (c >= 0x20 && c <= 0x23) || c == 0x30 || c == 0x32;
  }
  return false;
}

// The x87 exception behind a floating-point trap, from the status and
// control words at the fault.
std::uint32_t X87Exception(std::uint16_t status, std::uint16_t control) {
  std::uint16_t pending = status & ~control & 0x3F;
  if (pending & 0x01) return (status & 0x40) ? XCPT_FLOAT_STACK_CHECK : XCPT_FLOAT_INVALID_OPERATION;
  if (pending & 0x04) return XCPT_FLOAT_DIVIDE_BY_ZERO;
  if (pending & 0x08) return XCPT_FLOAT_OVERFLOW;
  if (pending & 0x02) return XCPT_FLOAT_DENORMAL_OPERAND;
  if (pending & 0x10) return XCPT_FLOAT_UNDERFLOW;
  if (pending & 0x20) return XCPT_FLOAT_INEXACT_RESULT;
  return 0;
}

std::uint32_t FloatExceptionOfCode(int code) {
  switch (code) {
    case FPE_INTDIV: return XCPT_INTEGER_DIVIDE_BY_ZERO;
    case FPE_INTOVF: return XCPT_INTEGER_OVERFLOW;
    case FPE_FLTDIV: return XCPT_FLOAT_DIVIDE_BY_ZERO;
    case FPE_FLTOVF: return XCPT_FLOAT_OVERFLOW;
    case FPE_FLTUND: return XCPT_FLOAT_UNDERFLOW;
    case FPE_FLTRES: return XCPT_FLOAT_INEXACT_RESULT;
    case FPE_FLTSUB: return XCPT_FLOAT_STACK_CHECK;
    default: return XCPT_FLOAT_INVALID_OPERATION;
  }
}

constexpr int kX87Trap = 16;  // #MF

void BuildReport(int sig, const siginfo_t* info, const ucontext_t* uc, ExceptionReportRecord* report,
                 ContextRecord* context) {
  const mcontext_t& m = uc->uc_mcontext;
  context->instructionPointer = static_cast<std::uintptr_t>(m.gregs[REG_RIP]);
  context->stackPointer = static_cast<std::uintptr_t>(m.gregs[REG_RSP]);
  context->framePointer = static_cast<std::uintptr_t>(m.gregs[REG_RBP]);
  context->trapNumber = static_cast<std::uint32_t>(m.gregs[REG_TRAPNO]);
  context->errorCode = static_cast<std::uint32_t>(m.gregs[REG_ERR]);
  if (m.fpregs) {
    context->fpuControlWord = m.fpregs->cwd;
    context->fpuStatusWord = m.fpregs->swd;
  }
  std::memset(report, 0, sizeof *report);
  report->exceptionAddress = reinterpret_cast<const void*>(context->instructionPointer);
  auto faultAddress = reinterpret_cast<std::uintptr_t>(info->si_addr);
  switch (sig) {
    case SIGSEGV:
    case SIGBUS:
      if (sig == SIGSEGV && info->si_code == SI_KERNEL &&
          IsPrivilegedInstruction(reinterpret_cast<const unsigned char*>(context->instructionPointer))) {
        report->exceptionNum = XCPT_PRIVILEGED_INSTRUCTION;
        break;
      }
      if (sig == SIGSEGV && info->si_code != SI_KERNEL && IsStackOverflow(faultAddress, context->stackPointer)) {
        report->exceptionNum = XCPT_UNABLE_TO_GROW_STACK;
        report->parameterCount = 2;
        report->parameters[1] = faultAddress;
        break;
      }
      report->exceptionNum = XCPT_ACCESS_VIOLATION;
      report->parameterCount = 2;
      if (info->si_code == SI_KERNEL) {
        report->parameters[0] = XCPT_UNKNOWN_ACCESS;
      } else {
        report->parameters[0] = (context->errorCode & 0x10)  ? XCPT_EXECUTE_ACCESS
                                : (context->errorCode & 0x2) ? XCPT_WRITE_ACCESS
                                                             : XCPT_READ_ACCESS;
        report->parameters[1] = faultAddress;
      }
      break;
    case SIGFPE: {
      std::uint32_t n = 0;
      if (context->trapNumber == kX87Trap) n = X87Exception(context->fpuStatusWord, context->fpuControlWord);
      report->exceptionNum = n ? n : FloatExceptionOfCode(info->si_code);
      break;
    }
    case SIGILL:
      report->exceptionNum = info->si_code == ILL_PRVOPC ? XCPT_PRIVILEGED_INSTRUCTION : XCPT_ILLEGAL_INSTRUCTION;
      break;
    default:
      report->exceptionNum = XCPT_ACCESS_VIOLATION;
      break;
  }
}

// The signal handler left the unit as the system initialised it for the
// handler; code that goes on after the fault gets the control words it had,
// without the pending exceptions.
void ReloadFloatingPointControl(const ucontext_t* uc) {
  std::uint16_t cw = 0x037F;
  std::uint32_t mxcsr = 0x1F80;
  if (uc->uc_mcontext.fpregs) {
    cw = uc->uc_mcontext.fpregs->cwd;
    mxcsr = uc->uc_mcontext.fpregs->mxcsr & ~0x3Fu;
  }
  __asm__ __volatile__("fninit\n\tfldcw %0\n\tldmxcsr %1" : : "m"(cw), "m"(mxcsr));
}

void ApplyDefaultAction(int sig) {
  RunProcessEndCallbacks();
  RestoreDefaultSignalAction(sig);
}

void FaultHandler(int sig, siginfo_t* info, void* raw) {
  int savedErrno = errno;
  auto* uc = static_cast<ucontext_t*>(raw);
  ExceptionReportRecord report;
  ContextRecord context{};
  BuildReport(sig, info, uc, &report, &context);
  ReloadFloatingPointControl(uc);
  if (DispatchException(&report, &context) == XCPT_CONTINUE_EXECUTION) {
    // A handler repaired the cause: the instruction runs again, without
    // the x87 exceptions that were pending.
    if (uc->uc_mcontext.fpregs) uc->uc_mcontext.fpregs->swd &= static_cast<std::uint16_t>(~0x80FFu);
    errno = savedErrno;
    return;
  }
  // Nobody took it: the instruction faults again under the default action.
  ApplyDefaultAction(sig);
  errno = savedErrno;
}

void BreakHandler(int sig, siginfo_t*, void*) {
  int savedErrno = errno;
  ExceptionReportRecord report{};
  report.exceptionNum = XCPT_SIGNAL;
  report.parameterCount = 1;
  report.parameters[0] = sig == SIGQUIT ? XCPT_SIGNAL_BREAK : XCPT_SIGNAL_INTR;
  BreakSignalFilter filter = breakFilter.load(std::memory_order_acquire);
  if (filter && filter(&report, nullptr) != 0) {
    errno = savedErrno;
    return;
  }
  ApplyDefaultAction(sig);
  raise(sig);
  errno = savedErrno;
}

void Install(int sig, void (*handler)(int, siginfo_t*, void*), int extraFlags) {
  struct sigaction sa {};
  sa.sa_sigaction = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_SIGINFO | extraFlags;
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void EnsureAlternateSignalStack() {
  AltStack& a = altStack;
  if (a.region) return;
  void* region = mmap(nullptr, kAltStackSize + kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK,
                      -1, 0);
  if (region == MAP_FAILED) return;
  mprotect(region, kPage, PROT_NONE);  // an overflow of the handler faults instead of corrupting memory
  stack_t ss{};
  ss.ss_sp = static_cast<char*>(region) + kPage;
  ss.ss_size = kAltStackSize;
  if (sigaltstack(&ss, nullptr) != 0) {
    munmap(region, kAltStackSize + kPage);
    return;
  }
  a.region = region;
  RecordStackBounds(a);
}

void InstallFaultHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    // SA_NODEFER: a fault inside a handler or a finally block that runs
    // during the dispatch is dispatched as well.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) Install(sig, FaultHandler, SA_ONSTACK | SA_NODEFER);
    for (int sig : {SIGINT, SIGQUIT}) Install(sig, BreakHandler, SA_ONSTACK | SA_RESTART);
  });
  EnsureAlternateSignalStack();
}

void SetBreakSignalFilter(BreakSignalFilter filter) { breakFilter.store(filter, std::memory_order_release); }

}  // namespace System::Platform
