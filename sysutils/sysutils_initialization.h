// Start-up of the standard utilities. A program that uses them calls
// InitializeSysUtils once, after System::StartProgram:
//
//   int main(int argc, char** argv) {
//     System::StartProgram(argc, argv);
//     SysUtils::InitializeSysUtils();
//     ...
//   }
//
// From then on runtime errors and processor faults arrive in except blocks
// as exception objects, and an exception nobody handles is reported and
// ends the program with exit code 1.
#pragma once
#include <cstdint>

namespace SysUtils {

// Registers the unit's exit procedure, binds the window-system entry
// points, makes the out-of-memory object and installs the five hooks of
// the runtime. Calls after the first do nothing.
void InitializeSysUtils();

// Exported for client programs; the library reads none of them.
extern std::int32_t ReservedValue;  // -1 at start
extern std::uint8_t ReservedFlag;   // 0 at start
extern std::int32_t ReservedWord;   // 0 at start

}  // namespace SysUtils
