// System information items and the device configuration.
#pragma once
#include <cstdint>

#include "runtime/platform/os2_errors.h"

namespace System::Platform {

enum : std::uint32_t {
  QSV_MAX_PATH_LENGTH = 1,
  QSV_MAX_TEXT_SESSIONS = 2,
  QSV_MAX_PM_SESSIONS = 3,
  QSV_MAX_VDM_SESSIONS = 4,
  QSV_BOOT_DRIVE = 5,
  QSV_DYN_PRI_VARIATION = 6,
  QSV_MAX_WAIT = 7,
  QSV_MIN_SLICE = 8,
  QSV_MAX_SLICE = 9,
  QSV_PAGE_SIZE = 10,
  QSV_VERSION_MAJOR = 11,
  QSV_VERSION_MINOR = 12,
  QSV_VERSION_REVISION = 13,
  QSV_MS_COUNT = 14,
  QSV_TIME_LOW = 15,
  QSV_TIME_HIGH = 16,
  QSV_TOTPHYSMEM = 17,
  QSV_TOTRESMEM = 18,
  QSV_TOTAVAILMEM = 19,
  QSV_MAXPRMEM = 20,
  QSV_MAXSHMEM = 21,
  QSV_TIMER_INTERVAL = 22,
  QSV_MAX_COMP_LENGTH = 23,
  QSV_LAST = 23,
};

// Writes the 32-bit values of items first..last into buffer (size bytes).
// Byte counts above 4 GiB are reported as 0xFFFFFFFF.
ApiRet DosQuerySysInfo(std::uint32_t first, std::uint32_t last, void* buffer, std::uint32_t size);

enum : std::uint32_t {
  DEVINFO_PRINTER = 0,
  DEVINFO_RS232 = 1,
  DEVINFO_FLOPPY = 2,
  DEVINFO_COPROCESSOR = 3,
  DEVINFO_SUBMODEL = 4,
  DEVINFO_MODEL = 5,
  DEVINFO_ADAPTER = 6,
};

// Writes one byte of device information (coprocessor: 1 when present).
ApiRet DosDevConfig(void* info, std::uint32_t item);

}  // namespace System::Platform
