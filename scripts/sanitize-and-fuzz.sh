#!/usr/bin/env bash
# One clang Debug build with AddressSanitizer and UndefinedBehaviorSanitizer: runs the
# unit tests under them, then runs each libFuzzer target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
FUZZ_SECONDS="${FUZZ_SECONDS:-60}"
CC=clang CXX=clang++ cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DORVANEL_SANITIZE=ON -DORVANEL_FUZZ=ON -DORVANEL_BENCH=OFF -DORVANEL_WERROR="${ORVANEL_WERROR:-OFF}"
cmake --build build-san
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
log=build-san/ctest-output.log
if ! ctest --test-dir build-san --output-on-failure --timeout 900 -j2 -LE e2e 2>&1 | tee "$log"; then
  # LeakSanitizer's own stop-the-world tracer now and then crashes at exit after a test
  # has passed ("Tracer caught signal 11", google/sanitizers#1353). Only then are the
  # failed tests run once more; a leak or an ASan report fails again and stops the run.
  grep -q "LeakSanitizer has encountered a fatal error" "$log" || exit 1
  echo "== running the failed tests again after a LeakSanitizer tracer crash"
  ctest --test-dir build-san --rerun-failed --output-on-failure --timeout 900 -j2
fi
for target in build-san/fuzz-*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="build-san/corpus/$name"
  mkdir -p "$corpus"
  seeds="fuzz/seeds/${name#fuzz-}"
  [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  echo "== $name for ${FUZZ_SECONDS}s"
  "$target" -max_total_time="$FUZZ_SECONDS" -rss_limit_mb=2048 -timeout=10 "$corpus"
done
