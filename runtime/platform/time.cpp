/*
 * Supplies time through a replaceable ClockSource: the millisecond counter and sleep go straight
 * to the installed clock, and the date and time are built from the clock's wall time plus a
 * process-wide nanosecond offset, the local offset and the day-count conversions. DosSetDateTime
 * leaves the clock alone and stores only the difference between the wanted moment and the clock's
 * current wall time. Later DosGetDateTime calls add that difference back, so the set time keeps
 * advancing with the clock. The clock pointer and the offset are atomics shared by all callers.
 */
#include "runtime/platform/time.h"

#include <time.h>

#include <atomic>
#include <cerrno>

namespace System::Platform {
namespace {

class SystemClock final : public ClockSource {
 public:
  std::uint32_t Milliseconds() override {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Computed in 64 bits and then truncated to 32, so the counter wraps after 2^32 ms, about 49.7
    // days.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
  }
  std::int64_t RealTimeNs() override {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
  }
  void Sleep(std::uint32_t ms) override {
    timespec req{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
    // nanosleep writes the time still left into req, so after an interruption the loop sleeps only
    // the remainder.
    while (nanosleep(&req, &req) != 0 && errno == EINTR) {
    }
  }
  std::int32_t LocalOffsetSeconds(std::int64_t utcSeconds) override {
    time_t t = static_cast<time_t>(utcSeconds);
    struct tm local;
    // tm_gmtoff counts seconds east of UTC; if localtime_r fails, UTC is assumed.
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<std::int32_t>(local.tm_gmtoff);
  }
};

SystemClock systemClock;
std::atomic<ClockSource*> currentClock{&systemClock};
// Nanoseconds added to every wall-time reading; 0 means the host's own time.
std::atomic<std::int64_t> dateTimeOffsetNs{0};

}  // namespace

void SetClockSource(ClockSource* clock) { currentClock.store(clock ? clock : &systemClock); }
ClockSource& Clock() { return *currentClock.load(); }

std::uint32_t QueryMsCount() { return Clock().Milliseconds(); }

ApiRet DosSleep(std::uint32_t ms) {
  Clock().Sleep(ms);
  return NO_ERROR;
}

// Counts years from March so the leap day falls at the end of the year; e.g. (1970, 1, 1): y =
// 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t* year, unsigned* month, unsigned* day) {
  // Inverse of DaysFromCivil, shifted to a day count starting at March 1 of year 0; era rounds
  // toward minus infinity so negative counts work too.
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp counts months from March = 0, so 10 and 11 are January and February of the next year.
  const unsigned mp = (5 * doy + 2) / 153;
  *day = doy - (153 * mp + 2) / 5 + 1;
  *month = mp < 10 ? mp + 3 : mp - 9;
  *year = static_cast<std::int64_t>(yoe) + era * 400 + (*month <= 2);
}

ApiRet DosGetDateTime(DateTime* dt) {
  if (!dt) return ERROR_INVALID_PARAMETER;
  ClockSource& c = Clock();
  std::int64_t ns = c.RealTimeNs() + dateTimeOffsetNs.load();
  // Floor division, so times before 1970 round down: ns = -1 gives utc = -1 and subNs = 999999999.
  std::int64_t utc = ns >= 0 ? ns / 1000000000 : -((-ns + 999999999) / 1000000000);
  std::int64_t subNs = ns - utc * 1000000000;
  std::int32_t offset = c.LocalOffsetSeconds(utc);
  std::int64_t local = utc + offset;
  // Floor again: local = -1 gives day -1 with secs = 86399, i.e. 23:59:59.
  std::int64_t days = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
  std::int64_t secs = local - days * 86400;
  std::int64_t year;
  unsigned month, day;
  CivilFromDays(days, &year, &month, &day);
  dt->hours = static_cast<std::uint8_t>(secs / 3600);
  dt->minutes = static_cast<std::uint8_t>(secs / 60 % 60);
  dt->seconds = static_cast<std::uint8_t>(secs % 60);
  dt->hundredths = static_cast<std::uint8_t>(subNs / 10000000);
  dt->day = static_cast<std::uint8_t>(day);
  dt->month = static_cast<std::uint8_t>(month);
  dt->year = static_cast<std::uint16_t>(year);
  // An offset of +3600 (one hour east) gives -60.
  dt->timezone = static_cast<std::int16_t>(-offset / 60);
  // days % 7 may be negative; adding 11 keeps the sum positive, e.g. day -1 gives 3.
  dt->weekday = static_cast<std::uint8_t>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  return NO_ERROR;
}

ApiRet DosSetDateTime(const DateTime* dt) {
  if (!dt) return ERROR_INVALID_PARAMETER;
  // February allows 29 here; the leap-year check below rejects it for other years.
  static const unsigned kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (dt->year < 1980 || dt->year > 2079 || dt->month < 1 || dt->month > 12 || dt->day < 1 ||
      dt->day > kDays[dt->month - 1] || dt->hours > 23 || dt->minutes > 59 || dt->seconds > 59 ||
      dt->hundredths > 99) {
    return ERROR_INVALID_PARAMETER;
  }
  bool leap = (dt->year % 4 == 0 && dt->year % 100 != 0) || dt->year % 400 == 0;
  if (dt->month == 2 && dt->day == 29 && !leap) return ERROR_INVALID_PARAMETER;
  ClockSource& c = Clock();
  // Local broken-down time counted as if it were UTC seconds.
  std::int64_t localSecs = DaysFromCivil(dt->year, dt->month, dt->day) * 86400 + dt->hours * 3600 +
                           dt->minutes * 60 + dt->seconds;
  // Local -> UTC with the offset in force at that moment.
  std::int64_t utc = localSecs - c.LocalOffsetSeconds(localSecs);
  // The second pass looks the offset up at the first estimate rather than at the local reading,
  // which matters only near a change of offset; with a constant +3600 both passes give localSecs -
  // 3600.
  utc = localSecs - c.LocalOffsetSeconds(utc);
  std::int64_t wanted = utc * 1000000000 + static_cast<std::int64_t>(dt->hundredths) * 10000000;
  // One hundredth is 10,000,000 ns.
  dateTimeOffsetNs.store(wanted - c.RealTimeNs());
  return NO_ERROR;
}

void ResetDateTimeOffset() { dateTimeOffsetNs.store(0); }

}  // namespace System::Platform
