/*
 * Loads the two window-system modules at run time and stores entry addresses, resolved by ordinal,
 * in the Bound globals that callers test for nil. BindPresentationServices releases any earlier
 * load before loading again. ReleasePresentationServices frees the modules but leaves the Bound
 * pointers unchanged.
 */
#include "sysutils/presentation_services.h"

#include "runtime/exports.h"

namespace SysUtils {

namespace P = System::Platform;

P::WinLoadStringFunc BoundWinLoadString = nullptr;
P::WinCreateMsgQueueFunc BoundWinCreateMsgQueue = nullptr;
P::WinInitializeFunc BoundWinInitialize = nullptr;
P::WinMessageBoxFunc BoundWinMessageBox = nullptr;
P::WinAlarmFunc BoundWinAlarm = nullptr;
P::PrfQueryProfileStringFunc BoundPrfQueryProfileString = nullptr;
P::PrfQueryProfileIntFunc BoundPrfQueryProfileInt = nullptr;
P::ModuleHandle PmWinModuleHandle = 0;
P::ModuleHandle PmShapiModuleHandle = 0;

namespace {

template <class Func>
void BindEntry(P::ModuleHandle module, std::uint32_t ordinal, Func* slot) {
  void* address = nullptr;
  *slot = P::DosQueryProcAddr(module, ordinal, nullptr, &address) == P::NO_ERROR ? reinterpret_cast<Func>(address)
                                                                                  : nullptr;
}

}  // namespace

void BindPresentationServices() {
  ReleasePresentationServices();
  // Receives the name of a module that could not be loaded; its content is never read afterwards.
  char failName[16];
  if (P::DosLoadModule(failName, sizeof failName, P::kPmWinModule, &PmWinModuleHandle) == P::NO_ERROR) {
    BindEntry(PmWinModuleHandle, P::kOrdWinLoadString, &BoundWinLoadString);
    BindEntry(PmWinModuleHandle, P::kOrdWinCreateMsgQueue, &BoundWinCreateMsgQueue);
    BindEntry(PmWinModuleHandle, P::kOrdWinInitialize, &BoundWinInitialize);
    BindEntry(PmWinModuleHandle, P::kOrdWinMessageBox, &BoundWinMessageBox);
    BindEntry(PmWinModuleHandle, P::kOrdWinAlarm, &BoundWinAlarm);
  } else {
    // Releasing leaves the old addresses in place, so a failed load must set them to nil here, or
    // they would point into a freed module.
    PmWinModuleHandle = 0;
    BoundWinLoadString = nullptr;
    BoundWinCreateMsgQueue = nullptr;
    BoundWinInitialize = nullptr;
    BoundWinMessageBox = nullptr;
    BoundWinAlarm = nullptr;
  }
  if (P::DosLoadModule(failName, sizeof failName, P::kPmShapiModule, &PmShapiModuleHandle) == P::NO_ERROR) {
    BindEntry(PmShapiModuleHandle, P::kOrdPrfQueryProfileString, &BoundPrfQueryProfileString);
    BindEntry(PmShapiModuleHandle, P::kOrdPrfQueryProfileInt, &BoundPrfQueryProfileInt);
  } else {
    PmShapiModuleHandle = 0;
    BoundPrfQueryProfileString = nullptr;
    BoundPrfQueryProfileInt = nullptr;
  }
}

void ReleasePresentationServices() {
  // Only nonzero handles are freed, so calling this twice, or before any binding, frees nothing
  // extra.
  if (PmWinModuleHandle) P::DosFreeModule(PmWinModuleHandle);
  if (PmShapiModuleHandle) P::DosFreeModule(PmShapiModuleHandle);
  PmWinModuleHandle = 0;
  PmShapiModuleHandle = 0;
}

std::uint32_t Beep() {
  // Reads the pointer once, so the nil test and the call use the same value.
  P::WinAlarmFunc alarm = BoundWinAlarm;
  if (!alarm) return 0;
  return alarm(1, 2);
}

TAVRIL_EXPORT(1735, "Beep", Routine, &Beep);

}  // namespace SysUtils
