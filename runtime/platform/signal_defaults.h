// Handing a signal back to the system's default action.
#pragma once

namespace System::Platform {

// Restores the default action of `sig` and unblocks it for the calling
// thread, so that raising it again (or returning to the faulting
// instruction) takes the default action. Async-signal-safe.
void RestoreDefaultSignalAction(int sig);

}  // namespace System::Platform
