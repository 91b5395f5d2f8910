#include "runtime/random.h"

#include "runtime/exports.h"
#include "runtime/platform/system_info.h"

namespace System {

std::uint32_t RandomSeed = 0;

namespace {
// Relaxed atomic accesses: concurrent draws may still repeat values, as
// they may with a plain variable, but they are not a data race.
std::uint32_t NextSeed() {
  std::uint32_t s = __atomic_load_n(&RandomSeed, __ATOMIC_RELAXED) * 134775813u + 1u;
  __atomic_store_n(&RandomSeed, s, __ATOMIC_RELAXED);
  return s;
}
}  // namespace

std::int32_t RandomInteger(std::int32_t n) {
  std::uint64_t product = std::uint64_t{NextSeed()} * static_cast<std::uint32_t>(n);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(product >> 32));
}

long double RandomReal() {
  std::int32_t s = static_cast<std::int32_t>(NextSeed());
  return (static_cast<long double>(s) + 2147483648.0L) * 0x1p-32L;
}

void SeedRandomFromClock() {
  std::uint32_t ms = 0;
  Platform::DosQuerySysInfo(Platform::QSV_MS_COUNT, Platform::QSV_MS_COUNT, &ms, sizeof ms);
  __atomic_store_n(&RandomSeed, ms, __ATOMIC_RELAXED);
}

TAVRIL_EXPORT(2372, "RandomSeed", Variable, &RandomSeed);
TAVRIL_EXPORT(2300, "RandomInteger", Routine, &RandomInteger);
TAVRIL_EXPORT(2283, "RandomReal", Routine, &RandomReal);
TAVRIL_EXPORT(2323, "SeedRandomFromClock", Routine, &SeedRandomFromClock);

}  // namespace System
