#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test suite with CTest.
# SANITIZE=1 builds into build-asan with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
if [ "${SANITIZE:-0}" = "1" ]; then
  export BUILD_DIR="${BUILD_DIR:-$root/build-asan}"
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
  # clang builds the sanitizer pass, so that the fuzz targets link into it.
  if command -v clang++ >/dev/null; then export CC="${CC:-clang}" CXX="${CXX:-clang++}"; fi
  "$root/scripts/build.sh" -DPORTAL_SANITIZE=ON -DPORTAL_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
else
  export BUILD_DIR="${BUILD_DIR:-$root/build}"
  "$root/scripts/build.sh"
fi
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$(nproc)"
