// Unit initialisation: the screen's mode and attribute, the standard files
// on the console driver, the delay calibration and the break filter.
#include "console/console.h"
#include "console/console_state.h"
#include "runtime/exception_hooks.h"
#include "runtime/exit_procedures.h"
#include "runtime/exports.h"
#include "runtime/platform/system_info.h"
#include "runtime/platform/time.h"

namespace Console {

namespace {

namespace P = System::Platform;

P::ExceptionHandlerFunc displacedHook = nullptr;

// Ignores the break signal (Ctrl-C, Ctrl-Break) while BreakEnabled is 0;
// passes everything else on to the hook it displaced.
std::uint32_t BreakFilter(P::ExceptionReportRecord* report, P::ExceptionRegistration*, P::ContextRecord*, void*) {
  const std::uint32_t answer =
      report->exceptionNum == P::XCPT_SIGNAL && BreakEnabled == 0 ? std::uint32_t{P::XCPT_CONTINUE_EXECUTION} : 0u;
  System::SystemExceptionHook = displacedHook;
  return answer;
}

// The terminal must be given back before the runtime writes its final
// report, or the report lands on the console's screen and vanishes with it.
void ReleaseScreenAtExit() { Screen().ReleaseDevice(); }

// Spin iterations per tenth of a timer interval, measured over ticks of
// the millisecond counter. The waits are bounded, so a clock that does not
// move (a test clock) cannot hang the start.
void CalibrateDelayLoop() {
  constexpr std::uint32_t kMaxSpin = 1u << 20;
  std::uint32_t interval = 0;
  P::DosQuerySysInfo(P::QSV_TIMER_INTERVAL, P::QSV_TIMER_INTERVAL, &interval, sizeof interval);
  if (interval == 0) interval = 10;
  std::uint32_t t = P::QueryMsCount();
  std::uint32_t spin = 0;
  while (P::QueryMsCount() == t && spin < kMaxSpin) ++spin;
  if (spin == kMaxSpin) {  // the counter does not move
    DelayLoopCount = 1;
    return;
  }
  // The most iterations seen in one of a few ticks: a tick in which the
  // thread lost the processor counts too few, and a short count would make
  // short delays end early.
  std::uint32_t iterations = 0;
  for (int tick = 0; tick < 5; ++tick) {
    t = P::QueryMsCount();
    std::uint32_t n = 0;
    while (P::QueryMsCount() == t && n < kMaxSpin) ++n;
    if (n > iterations) iterations = n;
  }
  DelayLoopCount = iterations / interval * 10;
  if (DelayLoopCount < 1) DelayLoopCount = 1;
}

}  // namespace

void ConsoleInit() {
  ScreenModeCode = ReadScreenModeCode();
  if (VideoMode.type & P::VGMT_GRAPHICS) SetTextMode(ModeColor80);
  std::uint16_t column, row;
  Screen().GetCursor(&column, &row);
  P::Cell cell = P::MakeCell(' ', 7);
  Screen().ReadCells(column, row, &cell, 1);
  NormalAttribute = static_cast<std::uint8_t>(P::CellAttribute(cell) & 0x7F);
  TextAttribute = NormalAttribute;
  SetWholeScreenWindow();
  ConsoleAssign(&System::StandardInput);
  System::TextOpenRead(&System::StandardInput);
  ConsoleAssign(&System::StandardOutput);
  System::TextOpenWrite(&System::StandardOutput);
  CalibrateDelayLoop();
  // A second initialisation must not chain the filter to itself.
  if (System::SystemExceptionHook != BreakFilter) {
    displacedHook = System::SystemExceptionHook;
    System::SystemExceptionHook = BreakFilter;
  }
  static bool exitProcedureAdded = false;
  if (!exitProcedureAdded) {
    exitProcedureAdded = true;
    System::AddExitProcedure(ReleaseScreenAtExit);
  }
}

TAVRIL_EXPORT(2023, "ConsoleInit", Routine, &ConsoleInit);

}  // namespace Console
