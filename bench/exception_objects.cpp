// links: tavril_sysutils
// Exception objects of the standard utilities next to what a C++ user
// writes instead: a conversion error whose message is a resource text
// formatted with the offending input (std::invalid_argument with a built
// message), and the preallocated out-of-memory object (std::bad_alloc).
// After the timings it prints the ratios.
#include <benchmark/benchmark.h>

#include <new>
#include <stdexcept>
#include <string>

#include "side_by_side.h"
#include "runtime/exception_blocks.h"
#include "sysutils/convert_errors.h"
#include "sysutils/format_arguments.h"
#include "sysutils/runtime_error_conversion.h"
#include "sysutils/string_resources.h"
#include "sysutils/sysutils_initialization.h"

namespace {

int sink = 0;
const System::ShortString<255> kInput("12x4");

[[gnu::noinline]] void RaiseBadInteger() {
  const SysUtils::FormatArgument arguments[] = {SysUtils::ShortStringArgument(kInput.Raw())};
  SysUtils::RaiseConvertErrorFormatted(SysUtils::kResInvalidInteger, arguments, 0);
}
[[gnu::noinline]] void ThrowBadInteger() {
  throw std::invalid_argument("'" + std::string(kInput.View()) + "' is not a valid integer value");
}

void ConversionError_ours(benchmark::State& state) {
  for (auto _ : state) {
    System::TryExcept([] { RaiseBadInteger(); }, [](System::TObject*) { ++sink; });
  }
}
void ConversionError_theirs(benchmark::State& state) {
  for (auto _ : state) {
    try {
      ThrowBadInteger();
    } catch (const std::invalid_argument& e) {
      sink += static_cast<int>(e.what()[0]);
    }
  }
}

[[gnu::noinline]] void ThrowBadAlloc() { throw std::bad_alloc(); }

void OutOfMemory_ours(benchmark::State& state) {
  for (auto _ : state) {
    System::TryExcept([] { SysUtils::RaiseOutOfMemory(); }, [](System::TObject*) { ++sink; });
  }
}
void OutOfMemory_theirs(benchmark::State& state) {
  for (auto _ : state) {
    try {
      ThrowBadAlloc();
    } catch (const std::bad_alloc&) {
      ++sink;
    }
  }
}

BENCHMARK(ConversionError_ours)->Name("ConversionError/ours");
BENCHMARK(ConversionError_theirs)->Name("ConversionError/theirs");
BENCHMARK(OutOfMemory_ours)->Name("OutOfMemory/ours");
BENCHMARK(OutOfMemory_theirs)->Name("OutOfMemory/theirs");

}  // namespace

int main(int argc, char** argv) {
  SysUtils::InitializeSysUtils();
  return BenchSupport::RunSideBySide(argc, argv);
}
