#!/usr/bin/env bash
# Builds TAVRIL32 and runs every test:
#  1. g++ build, warnings are errors, all tests;
#  2. g++ build with AddressSanitizer and UndefinedBehaviorSanitizer, all tests;
#  3. clang build, warnings are errors (clang must build the library; its
#     tests do not run there because clang does not implement
#     -fnon-call-exceptions, which turning processor faults into exceptions
#     needs).
# Usage: scripts/test.sh [--quick]   (--quick: the first build only)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DTAVRIL_WERROR=ON -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest -j "$jobs" --output-on-failure)

if [ "${1:-}" != "--quick" ]; then
  # The runtime installs its own fault handlers; the sanitizers must leave
  # SIGSEGV, SIGFPE, SIGBUS and SIGILL to it.
  export ASAN_OPTIONS="allow_user_segv_handler=1:handle_segv=0:handle_sigfpe=0:handle_sigbus=0:handle_sigill=0:detect_leaks=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  cmake -S . -B build-asan -G Ninja -DTAVRIL_WERROR=ON -DTAVRIL_SANITIZE=ON -DTAVRIL_BENCH=OFF \
        -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc >/dev/null
  cmake --build build-asan -j "$jobs"
  (cd build-asan && ctest -j "$jobs" --output-on-failure)

  cmake -S . -B build-clang -G Ninja -DTAVRIL_WERROR=ON -DTAVRIL_BENCH=OFF \
        -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
  cmake --build build-clang -j "$jobs"
  echo "clang build: ok"
fi
