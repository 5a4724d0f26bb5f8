#!/usr/bin/env bash
# Builds three of the benchmark programs of bench/ into BUILD_DIR (default: build) and runs
# them: launch (cold, warm, libcurl alone), page sizes, and resident memory over long runs.
# A few minutes on 2 cores.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DPORTAL_BENCH=ON >/dev/null
cmake --build "$build" --parallel "${JOBS:-$(nproc)}" --target bench_launch bench_page bench_memory portal-demo-backend
# The application logs as it runs; its log goes to a file beside the figures.
log="$build/bench/bench.log"
: >"$log"
echo "== launch (log: $log)"
"$build/bench/bench_launch" --runs "${RUNS:-7}" 2>>"$log"
echo "== pages"
"$build/bench/bench_page" --benchmark_counters_tabular=true 2>>"$log"
echo "== memory"
"$build/bench/bench_memory" 2>>"$log"
