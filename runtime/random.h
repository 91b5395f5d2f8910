// The runtime's random generator: a 32-bit linear congruential sequence.
#pragma once
#include <cstdint>

namespace System {

// The generator's state; starts at 0. One process-wide variable: draws
// from several threads at once may repeat values.
extern std::uint32_t RandomSeed;

// 0 <= result < n for n > 0: the high 32 bits of RandomSeed * n after the
// seed advanced (RandomSeed * 134775813 + 1 modulo 2^32).
std::int32_t RandomInteger(std::int32_t n);
// A draw in [0, 1): (RandomSeed as signed + 2^31) * 2^-32.
long double RandomReal();
// RandomSeed = the platform's millisecond counter.
void SeedRandomFromClock();

}  // namespace System
