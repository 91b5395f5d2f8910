/*
 * Answers system-information queries, mostly with fixed values. A few items are read from the
 * host: the millisecond count, the real-time clock split into two 32-bit halves, physical memory
 * from sysinfo and available memory. DosQuerySysInfo writes one 32-bit value per item of the
 * requested range, taking each from Item. DosDevConfig writes a single byte per device item.
 */
#include "runtime/platform/system_info.h"

#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstring>

#include "runtime/platform/memory.h"
#include "runtime/platform/time.h"

namespace System::Platform {
namespace {

// Saturates instead of wrapping: 5 GiB (0x140000000) reports 0xFFFFFFFF rather than 0x40000000.
std::uint32_t Clamp32(std::uint64_t v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v); }

std::uint32_t Item(std::uint32_t item) {
  struct sysinfo info {};
  switch (item) {
    case QSV_MAX_PATH_LENGTH: return 260;
    case QSV_MAX_TEXT_SESSIONS:
    case QSV_MAX_PM_SESSIONS: return 16;
    case QSV_MAX_VDM_SESSIONS: return 0;
    case QSV_BOOT_DRIVE: return 3;  // C:
    case QSV_DYN_PRI_VARIATION: return 1;
    case QSV_MAX_WAIT: return 3;
    case QSV_MIN_SLICE: return 32;
    case QSV_MAX_SLICE: return 248;
    case QSV_PAGE_SIZE: return 4096;
    case QSV_VERSION_MAJOR: return 20;
    case QSV_VERSION_MINOR: return 45;
    case QSV_VERSION_REVISION: return 0;
    case QSV_MS_COUNT: return QueryMsCount();
    // LOW and HIGH are the lower and upper 32 bits of the seconds count of the real-time clock.
    case QSV_TIME_LOW: return static_cast<std::uint32_t>(Clock().RealTimeNs() / 1000000000);
    case QSV_TIME_HIGH: return static_cast<std::uint32_t>((Clock().RealTimeNs() / 1000000000) >> 32);
    case QSV_TOTPHYSMEM:
      sysinfo(&info);
      // totalram counts units of mem_unit bytes, so the product is taken in 64 bits before it is
      // clamped.
      return Clamp32(static_cast<std::uint64_t>(info.totalram) * info.mem_unit);
    case QSV_TOTRESMEM: return 0;
    case QSV_TOTAVAILMEM:
    case QSV_MAXPRMEM:
    case QSV_MAXSHMEM: return Clamp32(AvailableSystemMemory());
    case QSV_TIMER_INTERVAL: return 10;
    case QSV_MAX_COMP_LENGTH: return 255;
    default: return 0;
  }
}

}  // namespace

ApiRet DosQuerySysInfo(std::uint32_t first, std::uint32_t last, void* buffer, std::uint32_t size) {
  if (first < 1 || last > QSV_LAST || first > last || !buffer) return ERROR_INVALID_PARAMETER;
  std::uint32_t count = last - first + 1;
  // Each item takes four bytes: first 3 and last 5 give three items and need 12 bytes.
  if (size < count * 4) return ERROR_BUFFER_OVERFLOW;
  auto* out = static_cast<unsigned char*>(buffer);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t v = Item(first + i);
    // memcpy stores each value in host byte order and needs no alignment of buffer.
    std::memcpy(out + i * 4, &v, 4);
  }
  return NO_ERROR;
}

ApiRet DosDevConfig(void* info, std::uint32_t item) {
  if (!info) return ERROR_INVALID_PARAMETER;
  auto* b = static_cast<std::uint8_t*>(info);
  switch (item) {
    case DEVINFO_PRINTER:
    case DEVINFO_RS232:
    case DEVINFO_FLOPPY: *b = 0; return NO_ERROR;
    case DEVINFO_COPROCESSOR: *b = 1; return NO_ERROR;  // every x86-64 has the x87 unit
    case DEVINFO_SUBMODEL: *b = 0; return NO_ERROR;
    case DEVINFO_MODEL: *b = 0xF8; return NO_ERROR;
    case DEVINFO_ADAPTER: *b = 1; return NO_ERROR;  // colour
    default: return ERROR_INVALID_PARAMETER;
  }
}

}  // namespace System::Platform
