// Delays and tones.
#include "console/console.h"
#include "console/console_state.h"
#include "runtime/exports.h"
#include "runtime/platform/time.h"

namespace Console {

void WaitMilliseconds(std::uint32_t ms) {
  namespace P = System::Platform;
  if (ms >= 31) {
    P::DosSleep(ms);
    return;
  }
  // Short delays spin on the millisecond counter in steps that end at its
  // next tick or after DelayLoopCount iterations (about a millisecond). The
  // spin rate changes with the load on a shared core, so a step can end
  // early: the wait goes on until ms have passed, with at most 4 x ms steps
  // so that a counter that does not move still ends it.
  const std::uint32_t start = P::QueryMsCount();
  for (std::uint32_t step = 0; step < 4 * ms; ++step) {
    const std::uint32_t before = P::QueryMsCount();
    for (std::uint32_t spin = 0; spin <= DelayLoopCount; ++spin) {
      if (P::QueryMsCount() != before) break;
    }
    if (P::QueryMsCount() - start >= ms) return;
  }
}

void Tone(std::uint32_t hertz, std::uint32_t ms) { Screen().Beep(hertz, ms); }

TAVRIL_EXPORT(2040, "WaitMilliseconds", Routine, &WaitMilliseconds);
TAVRIL_EXPORT(2044, "Tone", Routine, &Tone);

}  // namespace Console
