#!/usr/bin/env bash
# Runs every fuzz target of the clang sanitizer build on its seed corpus.
#   scripts/fuzz.sh [SECONDS]      each target for SECONDS (default 20), several at once
# Builds the sanitizer pass first when it is missing (BUILD_DIR, default build-asan).
# New inputs go to a scratch folder, never into the seed corpus. Any crash, leak or time-out
# fails the run and prints the input that caused it (file, hex and C escape).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
build="${BUILD_DIR:-$root/build-asan}"
if [ ! -x "$build/fuzz/fuzz_url" ]; then
  "$root/scripts/setup.sh"
  CC=clang CXX=clang++ BUILD_DIR="$build" "$root/scripts/build.sh" \
    -DPORTAL_SANITIZE=ON -DPORTAL_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
fi

# Input sizes sized to what each parser meets (a page or an answer, a URL, a script).
declare -A max_len=(
  [fuzz_description]=65536 [fuzz_control_bars]=16384 [fuzz_json_answer]=16384
  [fuzz_plist]=16384 [fuzz_url]=2048 [fuzz_html]=65536 [fuzz_charset]=4096
  [fuzz_script]=4096 [fuzz_unified_order]=8192 [fuzz_image]=16384
)

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# FUZZ_JOBS: how many targets run at once (default: one per core).
jobs="${FUZZ_JOBS:-$(nproc)}"
pids=()
names=()
for binary in "$build"/fuzz/fuzz_*; do
  [ -x "$binary" ] || continue
  name="$(basename "$binary")"
  mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
  seeds="$root/fuzz/corpus/${name#fuzz_}"
  dict="$root/fuzz/dict/${name#fuzz_}.dict"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -max_len="${max_len[$name]:-8192}" -artifact_prefix="$work/$name/artifacts/")
  [ -f "$dict" ] && args+=(-dict="$dict")
  dirs=("$work/$name/corpus")
  [ -d "$seeds" ] && dirs+=("$seeds")
  # The demo portal's pages seed the page scanner as they stand; the script engine has only
  # its own seeds (among them the inline scripts of the demo's js_* pages).
  case "$name" in fuzz_html) dirs+=("$root/demo/pages") ;; esac
  (cd "$work/$name" && "$binary" "${args[@]}" "${dirs[@]}" >"$work/$name/log" 2>&1) &
  pids+=($!)
  names+=("$name")
  # Keep at most `jobs` targets running at once.
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
done

failed=0
for i in "${!pids[@]}"; do
  name="${names[$i]}"
  if wait "${pids[$i]}"; then
    execs="$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name/log" | grep -o '[0-9]*$' || true)"
    echo "fuzz: $name ok (${execs:-?} runs in ${seconds} s)"
  else
    failed=1
    echo "fuzz: $name FAILED"
    tail -n 60 "$work/$name/log"
    for artifact in "$work/$name"/artifacts/*; do
      [ -f "$artifact" ] || continue
      echo "fuzz: reproducing input $(basename "$artifact") ($(stat -c %s "$artifact") bytes):"
      head -c 4096 "$artifact" | od -A d -t x1 | head -n 40
      python3 -c 'import sys; print(repr(open(sys.argv[1],"rb").read()[:2048]))' "$artifact" 2>/dev/null || true
    done
  fi
done
exit "$failed"
