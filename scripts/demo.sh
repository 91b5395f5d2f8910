#!/usr/bin/env bash
# Builds and starts the main demo program. Arguments go to the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc >/dev/null
cmake --build build -j "$(nproc)" --target tavril-demo >/dev/null
exec build/demo/tavril-demo "$@"
