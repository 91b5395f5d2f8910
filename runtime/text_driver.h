// The default text driver: text files on the platform's handles.
#pragma once
#include <cstdint>

#include "runtime/text_file.h"

namespace System {

// Open routine of the default driver: the standard handle for an empty
// name, else the named file; installs the routines below that fit the
// handle.
std::int32_t DefaultTextOpen(TextFileRecord* file);

// The routines it installs: read the next bufferful; write the buffer
// out to a disk file (101 when the file takes less); write it out to a
// device or pipe (also the flush routine); close the handle unless it is
// 0, 1 or 2.
std::int32_t DefaultTextFileRead(TextFileRecord* file);
std::int32_t DefaultTextFileWrite(TextFileRecord* file);
std::int32_t DefaultTextDeviceWrite(TextFileRecord* file);
std::int32_t DefaultTextHandleClose(TextFileRecord* file);

}  // namespace System
