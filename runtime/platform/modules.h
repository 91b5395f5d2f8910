// Modules: load addresses and file names of the modules of the process.
#pragma once
#include <cstdint>

namespace System::Platform {

// Load address of the module (program or shared library) that contains
// the given code address; nil if none does.
const void* ModuleCodeBase(const void* address);

}  // namespace System::Platform
