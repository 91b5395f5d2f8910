// The process environment as the library sees it (CP437).
#pragma once
#include <cstddef>

namespace System::Platform {

// Writes the environment as "NAME=value" strings, each zero-terminated,
// followed by an empty string, into out (capacity cap). Returns the bytes
// the whole block needs; nothing is written when cap is too small.
std::size_t EnvironmentBlock(char* out, std::size_t cap);

// Handle of the program's own module (its load address).
const void* ModuleOfProgram();

}  // namespace System::Platform
