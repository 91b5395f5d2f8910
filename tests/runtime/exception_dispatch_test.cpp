/*
 * Tests the runtime's frame-based exception dispatch: except and finally blocks, class-selected
 * handlers, re-raise, nested and superseded exceptions, C++ exceptions crossing frames, processor
 * faults turned into objects, and debugger notifications. Dispatch installs the fault handlers and
 * saves the FPU control word. Its TearDown requires an empty active-exception list and no linked
 * frame, then clears FP exceptions and restores the control word. `journal` records the order of
 * events, and the `destroyed` counter is checked to show when exception objects are released.
 * Notifications builds on Dispatch and adds a debugger port that records the runtime's
 * notification numbers.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "exception_test_classes.h"
#include "runtime/exception_blocks.h"
#include "runtime/exception_frames.h"
#include "runtime/fpu_control.h"
#include "runtime/platform/fault_signals.h"
#include "runtime/program.h"
#include "support/processor_faults.h"

namespace {

using namespace TestExceptions;
using System::ActiveExceptions;
using System::On;
using System::OnAny;
using System::RaiseObject;
using System::ReraiseException;
using System::TObject;
using System::TryExcept;
using System::TryFinally;
using System::TryOn;
namespace P = System::Platform;

// Appended to by blocks, handlers and destructors; a test compares the whole string to check the
// order of events.
std::string journal;

struct Dispatch : testing::Test {
  std::uint16_t savedCw = 0;
  void SetUp() override {
    journal.clear();
    destroyed = 0;
    // Saved because the x87 cases trap and reset the coprocessor, which must not change the state
    // seen by later tests.
    savedCw = System::GetControlWord();
    P::InstallFaultHandlers();
  }
  void TearDown() override {
    EXPECT_EQ(ActiveExceptions(), nullptr);
    // A frame left linked here would break dispatch for every test that follows.
    EXPECT_EQ(P::ExceptionChainHead(), P::kEndOfChain) << "a frame was left linked";
    System::ClearFpExceptions();
    System::SetControlWord(savedCw);
  }
};

// The id is stored in the object so that a handler can tell two raises apart through IdOf.
[[gnu::noinline]] void Raise(const System::TClassRecord* cls, int id = 0) { RaiseObject(Make(cls, id)); }

TEST_F(Dispatch, ExceptBlockReceivesTheRaisedObjectWhichIsReleasedAfterwards) {
  TObject* raised = Make(&EBaseClass, 7);
  TObject* seen = nullptr;
  TryExcept([&] { RaiseObject(raised); }, [&](TObject* e) {
    seen = e;
    ASSERT_NE(ActiveExceptions(), nullptr);
    EXPECT_EQ(ActiveExceptions()->object, raised);
    EXPECT_EQ(ActiveExceptions()->report->exceptionNum, System::kLanguageException);
    EXPECT_EQ(ActiveExceptions()->exceptionAddress, ActiveExceptions()->report->exceptionAddress);
    // Inside the except block the object is still alive and heads the active list; it is released
    // only when the block ends, as checked below.
    EXPECT_EQ(destroyed, 0);
  });
  EXPECT_EQ(seen, raised);
  EXPECT_EQ(destroyed, 1);
}

TEST_F(Dispatch, NoRaiseRunsNoHandlerAndUnlinksTheFrame) {
  bool ran = false;
  // With no raise, only the body runs. TearDown then checks that the frame was unlinked on the
  // normal path.
  TryExcept([&] { journal += "body"; }, [&](TObject*) { ran = true; });
  EXPECT_FALSE(ran);
  EXPECT_EQ(journal, "body");
}

// A frame whose handler only notes when it is asked and when it is unwound.
std::uint32_t WatchingHandler(P::ExceptionReportRecord* report, P::ExceptionRegistration*, P::ContextRecord*, void*) {
  // EH_UNWINDING tells the second call, the unwind pass, apart from the search pass. Returning
  // continue-search lets the search go on to the outer except frame.
  journal += (report->flags & P::EH_UNWINDING) ? "[unwound]" : "[asked]";
  return P::XCPT_CONTINUE_SEARCH;
}

TEST_F(Dispatch, SearchComesFirstThenFinallyBlocksInnermostFirstThenTheExceptBlock) {
  TryExcept(
      [&] {
        TryFinally(
            [&] {
              // The watcher is linked by hand and never unlinked here; the unwind removes it,
              // which TearDown checks.
              System::ExceptionFrame watcher;
              System::LinkExceptionFrame(&watcher, WatchingHandler);
              TryFinally([&] { Raise(&EBaseClass); }, [&] { journal += "[inner finally]"; });
            },
            [&] { journal += "[outer finally]"; });
      },
      [&](TObject*) { journal += "[except]"; });
  // Two passes: the search asks the watcher first, and only after the except frame accepts do
  // finally blocks and frame unwinds run, innermost first, before the except block.
  EXPECT_EQ(journal, "[asked][inner finally][unwound][outer finally][except]");
}

TEST_F(Dispatch, FinallyBlockRunsOnceOnEachPath) {
  int runs = 0;
  // Normal path: the finally block runs once with no exception.
  TryFinally([&] {}, [&] { ++runs; });
  EXPECT_EQ(runs, 1);
  TryExcept([&] { TryFinally([&] { Raise(&EBaseClass); }, [&] { ++runs; }); }, [&](TObject*) {});
  EXPECT_EQ(runs, 2);
  // A finally block that raises itself: it is not run a second time by the
  // unwind of its own exception.
  TryExcept(
      [&] {
        TryFinally([&] { Raise(&EBaseClass, 1); },
                   [&] {
                     ++runs;
                     // This raise supersedes exception 1, so only the outer except block sees id
                     // 2.
                     Raise(&EBaseClass, 2);
                   });
      },
      [&](TObject* e) { EXPECT_EQ(IdOf(e), 2); });
  EXPECT_EQ(runs, 3);
  // Trace: the second TryExcept released one object; in the third, id 1 is released when
  // superseded and id 2 when its except block ends, giving 3.
  EXPECT_EQ(destroyed, 3) << "the exception the finally block superseded is released too";
}

struct DestructorProbe {
  ~DestructorProbe() { journal += "[destructor]"; }
};

[[gnu::noinline]] void RaiseWithLocals() {
  DestructorProbe probe;
  Raise(&EBaseClass);
}

TEST_F(Dispatch, CxxDestructorsBetweenRaiseAndHandlerRun) {
  TryExcept([&] { RaiseWithLocals(); }, [&](TObject*) { journal += "[except]"; });
  // The probe's destructor runs during the unwind, before the except block starts.
  EXPECT_EQ(journal, "[destructor][except]");
}

TEST_F(Dispatch, ClassSelectedHandlers) {
  struct Case {
    const System::TClassRecord* raised;
    const char* expected;
  } cases[] = {
      {&EDerivedClass, "derived"},  // exact class
      {&EBaseClass, "base"},        // first matching entry in table order
      {&EOsClass, "base"},          // matched through the parent chain
      {&EOtherClass, "outer"},      // no entry matches: the frames outside get it
  };
  for (const Case& c : cases) {
    std::string taken;
    TryExcept(
        [&] {
          // Handlers are tried in table order, and a class also matches through its parent chain;
          // an unmatched class goes on to the enclosing TryExcept.
          TryOn([&] { Raise(c.raised); }, On(&EDerivedClass, [&](TObject*) { taken = "derived"; }),
                On(&EBaseClass, [&](TObject*) { taken = "base"; }));
        },
        [&](TObject*) { taken = "outer"; });
    // Prints the class name from its second character onward, to identify the failing case.
    EXPECT_EQ(taken, c.expected) << c.raised->className + 1;
  }
}

TEST_F(Dispatch, NilClassEntryCatchesEverythingEvenBeforeAnExactEntry) {
  std::string taken;
  // The nil-class entry is first in the table, so it wins even though the exact-class entry
  // follows; the object is still released once.
  TryOn([&] { Raise(&EDerivedClass); }, OnAny([&](TObject*) { taken = "any"; }),
        On(&EDerivedClass, [&](TObject*) { taken = "exact"; }));
  EXPECT_EQ(taken, "any");
  EXPECT_EQ(destroyed, 1);
}

TEST_F(Dispatch, ClassCopyOfAnotherModuleMatchesByValue) {
  using System::TObjectClass;
  static const auto otherUnitInfo = ClassTypeInfoImage("EBase", "OtherUnit", nullptr);
  static const auto shortUnitInfo = ClassTypeInfoImage("EBase", "TU", nullptr);
  static const auto longerNameInfo = ClassTypeInfoImage("EBase2", "TestUnit", nullptr);
  // Same names as EBase: with the true size this gives a matching copy, and with size + 8 it gives
  // the size-mismatch case.
  static const auto sameInfo = ClassTypeInfoImage("EBase", "TestUnit", nullptr);
  static const std::vector<std::uint8_t> none;
  const std::uint32_t size = sizeof(TestError);
  static const System::TClassRecord inOtherUnit = RecordCopy(EBaseClass, otherUnitInfo, size, &TObjectClass);
  static const System::TClassRecord otherSize = RecordCopy(EBaseClass, sameInfo, size + 8, &TObjectClass);
  static const System::TClassRecord noTypeInfo = RecordCopy(EBaseClass, none, size, &TObjectClass);
  static const System::TClassRecord typeNameLength = RecordCopy(EBaseClass, longerNameInfo, size, &TObjectClass);
  static const System::TClassRecord unitSpelling = RecordCopy(EBaseClass, shortUnitInfo, size, &TObjectClass);
  struct Case {
    const System::TClassRecord* handlerClass;
    bool caught;
  } cases[] = {
      {&EBaseCopyClass, true}, {&inOtherUnit, false},    {&otherSize, false},
      {&noTypeInfo, false},    {&typeNameLength, false}, {&unitSpelling, false},
  };
  for (const Case& c : cases) {
    bool caught = false;
    // EDerived descends from the original EBase: its chain meets the copy.
    TryExcept([&] { TryOn([&] { Raise(&EDerivedClass); }, On(c.handlerClass, [&](TObject*) { caught = true; })); },
              [&](TObject*) {});
    // The case index identifies which record failed.
    EXPECT_EQ(caught, c.caught) << (&c - cases);
  }
}

TEST_F(Dispatch, ReraiseHandsTheSameObjectOutward) {
  TObject* raised = Make(&EBaseClass);
  TObject* outerSaw = nullptr;
  TryExcept(
      [&] {
        TryExcept([&] { RaiseObject(raised); },
                  [&](TObject* e) {
                    journal += "[inner]";
                    EXPECT_EQ(e, raised);
                    // Re-raising hands the same object outward rather than making a new one, so
                    // nothing is destroyed yet.
                    ReraiseException();
                  });
      },
      [&](TObject* e) {
        outerSaw = e;
        EXPECT_EQ(destroyed, 0);
        ASSERT_NE(ActiveExceptions(), nullptr);
        // The inner handler's entry has left the active list by the time the outer block runs,
        // leaving one entry.
        EXPECT_EQ(ActiveExceptions()->next, nullptr) << "the inner entry left the list";
      });
  EXPECT_EQ(journal, "[inner]");
  EXPECT_EQ(outerSaw, raised);
  EXPECT_EQ(destroyed, 1);
}

TEST_F(Dispatch, ReraiseSkipsHandlersInsideTheExceptBlock) {
  std::string taken;
  TryExcept(
      [&] {
        TryExcept([&] { Raise(&EBaseClass); },
                  [&](TObject*) {
                    TryFinally(
                        [&] {
                          // A handler linked inside the except block is not asked.
                          TryExcept([&] { ReraiseException(); }, [&](TObject*) { taken += "[nested]"; });
                        },
                        [&] { taken += "[finally in except]"; });
                  });
      },
      [&](TObject*) { taken += "[outer]"; });
  EXPECT_EQ(taken, "[finally in except][outer]");
  EXPECT_EQ(destroyed, 1);
}

TEST_F(Dispatch, RaiseInsideExceptBlockDisposesOfTheExceptionBeingHandled) {
  int outerId = 0;
  TryExcept(
      [&] {
        TryExcept([&] { Raise(&EBaseClass, 1); },
                  [&](TObject*) {
                    ASSERT_NE(ActiveExceptions(), nullptr);
                    // Raising here supersedes exception 1, which is released as the unwind leaves
                    // its block; only exception 2 stays on the active list.
                    Raise(&EBaseClass, 2);
                  });
      },
      [&](TObject* e) {
        outerId = IdOf(e);
        EXPECT_EQ(destroyed, 1) << "the first exception is released when the unwind passes its block";
        ASSERT_NE(ActiveExceptions(), nullptr);
        EXPECT_EQ(ActiveExceptions()->object, e);
        EXPECT_EQ(ActiveExceptions()->next, nullptr);
      });
  EXPECT_EQ(outerId, 2);
  EXPECT_EQ(destroyed, 2);
}

TEST_F(Dispatch, NestedHandlingKeepsBothExceptionsInTheList) {
  TryExcept([&] { Raise(&EBaseClass, 1); },
            [&](TObject* first) {
              // A second exception handled inside the first handler is pushed in front of it, so
              // the list is newest first.
              TryExcept([&] { Raise(&EBaseClass, 2); },
                        [&](TObject* second) {
                          ASSERT_NE(ActiveExceptions(), nullptr);
                          EXPECT_EQ(ActiveExceptions()->object, second);
                          ASSERT_NE(ActiveExceptions()->next, nullptr);
                          EXPECT_EQ(ActiveExceptions()->next->object, first);
                        });
              // After the inner block ends, its object is released (destroyed is 1) and the first
              // exception is back at the head.
              EXPECT_EQ(ActiveExceptions()->object, first);
              EXPECT_EQ(destroyed, 1);
            });
  EXPECT_EQ(destroyed, 2);
}

// A constructor's frame: the half-built instance is released and the
// exception goes on to the caller.
struct Instance {
  // Sets the flag when deleted, so the test can see that the half-built instance was released.
  bool* released;
  ~Instance() { *released = true; }
};

TEST_F(Dispatch, ConstructorStyleFrameReleasesItsObjectAndLetsTheExceptionContinue) {
  bool released = false;
  int caughtId = 0;
  TryExcept(
      [&] {
        Instance* instance = new Instance{&released};
        TryExcept([&] { Raise(&EBaseClass, 9); },
                  [&](TObject*) {
                    // Releases the instance and then passes the same exception on, as a
                    // constructor's frame does. The journal line after the inner TryExcept is
                    // never reached.
                    delete instance;
                    ReraiseException();
                  });
        journal += "[not reached]";
      },
      [&](TObject* e) { caughtId = IdOf(e); });
  EXPECT_TRUE(released);
  EXPECT_EQ(caughtId, 9);
  EXPECT_EQ(journal, "");
  EXPECT_EQ(destroyed, 1);
}

TEST_F(Dispatch, ForeignCxxExceptionsPassThroughFramesAndRunFinallyBlocks) {
  bool handlerRan = false;
  // A foreign C++ exception is not turned into an object: the except block does not take it, but
  // the finally block still runs as it passes.
  EXPECT_THROW(TryExcept([&] { TryFinally([&] { throw std::runtime_error("c++"); }, [&] { journal += "[finally]"; }); },
                         [&](TObject*) { handlerRan = true; }),
               std::runtime_error);
  EXPECT_FALSE(handlerRan);
  EXPECT_EQ(journal, "[finally]");
  // A C++ exception that leaves an except block releases the exception the
  // block was handling.
  EXPECT_THROW(TryExcept([&] { Raise(&EBaseClass); }, [&](TObject*) { throw std::runtime_error("from handler"); }),
               std::runtime_error);
  // The runtime exception the handler was working on is released when the C++ exception leaves the
  // block.
  EXPECT_EQ(destroyed, 1);
}

TEST_F(Dispatch, HandlersAnswerContinueSearchForTerminationExceptionsAndUnwinds) {
  System::ExceptionFrame frame;
  bool finallyRan = false;
  frame.finallyBlock = [](void* ran) { *static_cast<bool*>(ran) = true; };
  frame.blockContext = &finallyRan;
  // A catch-all entry with no handler, so any continue-search answer below cannot come from a
  // failed class match.
  static const System::SelectorEntry any{nullptr, nullptr};
  static const System::SelectorTable table{1, &any};
  frame.selectors = &table;
  OsExceptionHooks hooks;
  for (std::uint32_t n : {P::XCPT_GUARD_PAGE_VIOLATION, P::XCPT_PROCESS_TERMINATE, P::XCPT_ASYNC_PROCESS_TERMINATE,
                          P::XCPT_UNWIND}) {
    // Every pairing of these numbers with no flag, unwinding or exit-unwind is fed straight to the
    // three handlers.
    for (std::uint32_t flags : {0u, static_cast<std::uint32_t>(P::EH_UNWINDING), static_cast<std::uint32_t>(P::EH_EXIT_UNWIND)}) {
      P::ExceptionReportRecord r{n, flags, nullptr, nullptr, 0, {}};
      // Resets the registration's handler before each round of direct calls.
      frame.registration.handler = System::HandleFinally;
      EXPECT_EQ(System::HandleAnyException(&r, &frame.registration, nullptr, nullptr), P::XCPT_CONTINUE_SEARCH);
      EXPECT_EQ(System::HandleOnException(&r, &frame.registration, nullptr, nullptr), P::XCPT_CONTINUE_SEARCH);
      EXPECT_EQ(System::HandleFinally(&r, &frame.registration, nullptr, nullptr), P::XCPT_CONTINUE_SEARCH);
    }
  }
  // Neither the finally block nor any exception object is touched for these numbers.
  EXPECT_FALSE(finallyRan);
  EXPECT_EQ(destroyed, 0) << "no object was made for them";
}

// ---- processor exceptions with the conversion hooks installed ----

using TestSupport::kUnmapped;
using TestSupport::ReadThrough;
using TestSupport::WriteThrough;
using TestSupport::DivideInt;

[[gnu::noinline]] long double DivideX87(long double a, long double b) {
  // The volatile operands and result keep the division at run time, inside this function.
  volatile long double x = a, y = b;
  volatile long double r = x / y;
  // Waits for the x87 unit, so a pending floating-point exception is raised here rather than
  // later.
  System::FpWait();
  return r;
}

TEST_F(Dispatch, ProcessorExceptionsReachExceptBlocksAsObjectsRepeatedly) {
  OsExceptionHooks hooks;
  struct Case {
    const char* name;
    void (*fault)();
    std::uint32_t number;
  } cases[] = {
      {"read near nil", [] { ReadThrough(kUnmapped); }, P::XCPT_ACCESS_VIOLATION},
      {"write nil", [] { WriteThrough(reinterpret_cast<int*>(16)); }, P::XCPT_ACCESS_VIOLATION},
      {"integer divide", [] { DivideInt(1, 0); }, P::XCPT_INTEGER_DIVIDE_BY_ZERO},
      {"x87 zero divide",
       [] {
         // Each x87 case resets the coprocessor before dividing, so state left from the previous
         // trap does not carry over.
         System::ResetCoprocessor();
         DivideX87(1.0L, 0.0L);
       },
       P::XCPT_FLOAT_DIVIDE_BY_ZERO},
      {"x87 invalid",
       [] {
         System::ResetCoprocessor();
         DivideX87(0.0L, 0.0L);
       },
       P::XCPT_FLOAT_INVALID_OPERATION},
  };
  // Three rounds of five cases show the conversion works again after each trap, and make 15
  // objects to release.
  for (int round = 0; round < 3; ++round) {
    for (const Case& c : cases) {
      std::uint32_t seen = 0;
      std::string path;
      TryExcept(
          [&] {
            TryFinally([&] { c.fault(); }, [&] { path += "F"; });
            path += "X";
          },
          [&](TObject* e) {
            seen = OsNumber(e);
            path += "E";
          });
      EXPECT_EQ(seen, c.number) << c.name << " round " << round;
      // "FE" means the finally block ran, the rest of the body was skipped, and the except block
      // got the fault as an object.
      EXPECT_EQ(path, "FE") << c.name;
      // After the trap, the masked control-word bits must match the runtime default.
      EXPECT_EQ(System::GetControlWord() & 0x1F3F, System::DefaultControlWord & 0x1F3F)
          << c.name << ": the control word is the runtime's after the trap";
    }
  }
  EXPECT_EQ(destroyed, 15);
}

TEST_F(Dispatch, AccessViolationReportCarriesAccessKindAndAddress) {
  OsExceptionHooks hooks;
  // p0 starts non-zero, so it only passes if the handler overwrote it with the write-access code.
  std::uintptr_t p0 = 99, p1 = 0;
  TryExcept([&] { WriteThrough(reinterpret_cast<int*>(0x40)); },
            [&](TObject*) {
              // For an access violation, parameter 0 holds the access kind and parameter 1 the
              // faulting address, here 0x40.
              p0 = ActiveExceptions()->report->parameters[0];
              p1 = ActiveExceptions()->report->parameters[1];
            });
  EXPECT_EQ(p0, P::XCPT_WRITE_ACCESS);
  EXPECT_EQ(p1, 0x40u);
}

TEST_F(Dispatch, ClassSelectedHandlerChoosesByTheClassHookForOsExceptions) {
  OsExceptionHooks hooks;
  std::string taken;
  TryOn([&] { ReadThrough(kUnmapped); }, On(&EOtherClass, [&](TObject*) { taken = "other"; }),
        On(&EBaseClass, [&](TObject* e) { taken = OsNumber(e) == P::XCPT_ACCESS_VIOLATION ? "base" : "?"; }));
  // The class hook gives the access violation a class in EBase's chain, so the EBase entry takes
  // it rather than EOther.
  EXPECT_EQ(taken, "base");
  EXPECT_EQ(destroyed, 1);
}

TEST_F(Dispatch, ReraisedOsExceptionIsConvertedAgainOutside) {
  OsExceptionHooks hooks;
  TObject* inner = nullptr;
  TObject* outer = nullptr;
  TryExcept([&] { TryExcept([&] { DivideInt(3, 0); }, [&](TObject* e) {
                  inner = e;
                  ReraiseException();
                }); },
            [&](TObject* e) {
              outer = e;
              // The re-raise releases the inner object and converts the OS exception again, so the
              // outer block gets a fresh object.
              EXPECT_EQ(destroyed, 1) << "the inner object was released by the re-raise";
              EXPECT_EQ(OsNumber(e), P::XCPT_INTEGER_DIVIDE_BY_ZERO);
            });
  EXPECT_NE(outer, nullptr);
  EXPECT_NE(inner, nullptr);
  EXPECT_EQ(destroyed, 2);
}

// ---- debugger notifications ----

std::vector<std::uint32_t> notifications;
// Takes the runtime's notifications and leaves every other exception to the
// program, as a debugger does.
std::uint32_t RecordingDebugger(P::ExceptionReportRecord* report, P::ContextRecord*) {
  // Anything that is not a runtime notification is left to the program. A notification is recorded
  // and then resumed with continue-execution.
  if (!System::IsDebuggerNotification(report->exceptionNum)) return P::XCPT_CONTINUE_SEARCH;
  notifications.push_back(report->exceptionNum);
  return P::XCPT_CONTINUE_EXECUTION;
}

struct Notifications : Dispatch {
  void SetUp() override {
    // Base setup runs first, so the fault handlers and saved control word are in place before the
    // port is attached.
    Dispatch::SetUp();
    notifications.clear();
    P::SetDebuggerPort(RecordingDebugger);
  }
  void TearDown() override {
    // Notifications are turned off and the port detached before the base checks run.
    System::DebuggerNotifications = 0;
    P::SetDebuggerPort(nullptr);
    Dispatch::TearDown();
  }
};

TEST_F(Notifications, RaisedOnlyWhenEnabledInTheOrderOfEvents) {
  auto scenario = [] {
    TryExcept([&] { TryFinally([&] { Raise(&EBaseClass); }, [] {}); }, [](TObject*) {});
    TryFinally([] {}, [] {});
  };
  scenario();
  // With notifications still disabled, the same scenario reports nothing to the port.
  EXPECT_TRUE(notifications.empty());
  System::DebuggerNotifications = 1;
  scenario();
  std::vector<std::uint32_t> expected = {System::kNotifyFinally,     System::kNotifyEnterExcept,
                                         System::kNotifyLeaveExcept, System::kNotifyFinally,
                                         System::kNotifyFinally};
  EXPECT_EQ(notifications, expected);
}

TEST_F(Notifications, ConversionAndReraiseOfOsExceptions) {
  OsExceptionHooks hooks;
  System::DebuggerNotifications = 1;
  TryExcept([&] { TryExcept([&] { DivideInt(1, 0); }, [](TObject*) { ReraiseException(); }); }, [](TObject*) {});
  // The inner block leaves through the re-raise, so it gets no leave-except. Outside, the
  // exception is converted and entered again, then left normally.
  std::vector<std::uint32_t> expected = {System::kNotifyConverted, System::kNotifyEnterExcept,
                                         System::kNotifyReraiseOsException, System::kNotifyConverted,
                                         System::kNotifyEnterExcept, System::kNotifyLeaveExcept};
  EXPECT_EQ(notifications, expected);
}

TEST_F(Notifications, WithoutADebuggerTheyAreIgnoredByTheHandlers) {
  // Notifications are enabled with no port attached; the handling below must still catch the
  // exception once and release it.
  P::SetDebuggerPort(nullptr);
  System::DebuggerNotifications = 1;
  int caught = 0;
  TryExcept([&] { Raise(&EBaseClass); }, [&](TObject*) { ++caught; });
  EXPECT_EQ(caught, 1);
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
