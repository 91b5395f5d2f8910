// Time services: millisecond counter, sleep, date and time, and a clock
// source that tests can replace.
#pragma once
#include <cstdint>

#include "runtime/platform/os2_errors.h"

namespace System::Platform {

// Where the layer takes time from. The system clock is the default; tests
// install a FakeClock.
class ClockSource {
 public:
  virtual ~ClockSource() = default;
  // Milliseconds since an arbitrary start, wrapping at 2^32.
  virtual std::uint32_t Milliseconds() = 0;
  // Wall-clock time in nanoseconds since 1970-01-01 UTC.
  virtual std::int64_t RealTimeNs() = 0;
  virtual void Sleep(std::uint32_t ms) = 0;
  // Offset of local time from UTC, in seconds, at the given UTC time.
  virtual std::int32_t LocalOffsetSeconds(std::int64_t utcSeconds) = 0;
};

// A clock that moves only when told to. Sleep advances it.
class FakeClock final : public ClockSource {
 public:
  std::uint32_t Milliseconds() override { return static_cast<std::uint32_t>(nowNs_ / 1000000); }
  std::int64_t RealTimeNs() override { return epochNs_ + nowNs_; }
  void Sleep(std::uint32_t ms) override { Advance(ms); }
  std::int32_t LocalOffsetSeconds(std::int64_t) override { return offset_; }
  void Advance(std::uint32_t ms) { nowNs_ += static_cast<std::int64_t>(ms) * 1000000; }
  void SetRealTime(std::int64_t unixSeconds) { epochNs_ = unixSeconds * 1000000000 - nowNs_; }
  void SetLocalOffset(std::int32_t seconds) { offset_ = seconds; }

 private:
  std::int64_t nowNs_ = 0;
  std::int64_t epochNs_ = 0;
  std::int32_t offset_ = 0;
};

// Installs a clock (nullptr restores the system clock). Not thread-safe
// against concurrent time calls: install before threads use it.
void SetClockSource(ClockSource* clock);
ClockSource& Clock();

std::uint32_t QueryMsCount();
ApiRet DosSleep(std::uint32_t ms);

struct DateTime {
  std::uint8_t hours;
  std::uint8_t minutes;
  std::uint8_t seconds;
  std::uint8_t hundredths;
  std::uint8_t day;
  std::uint8_t month;
  std::uint16_t year;
  std::int16_t timezone;  // minutes west of UTC
  std::uint8_t weekday;   // 0 = Sunday
};

// The local date and time, including the process's own offset set by
// DosSetDateTime.
ApiRet DosGetDateTime(DateTime* dt);

// Sets the date and time the process sees. The host clock is not touched:
// the difference is kept as a per-process offset. ERROR_INVALID_PARAMETER
// for an impossible date or time (years 1980-2079).
ApiRet DosSetDateTime(const DateTime* dt);

// Resets the per-process offset (tests).
void ResetDateTimeOffset();

// Converts between local broken-down time and seconds since 1970 in local
// time, with the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day);
void CivilFromDays(std::int64_t days, std::int64_t* year, unsigned* month, unsigned* day);

}  // namespace System::Platform
