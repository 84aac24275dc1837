#!/usr/bin/env bash
# Builds ZOL and runs every test: the normal build, the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of each fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
fuzz_seconds=${ZOL_FUZZ_SECONDS:-20}

echo "== format"
git ls-files '*.cc' '*.h' | xargs clang-format --dry-run --Werror

echo "== layers"
python3 scripts/check_layers.py

echo "== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

# Built with clang, so that every run also checks that the tree builds with
# the second compiler (the normal build above uses the system's gcc).
echo "== build with clang and test under ASan and UBSan"
CC=clang CXX=clang++ cmake -S . -B build-asan-clang -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DZOL_SANITIZE=ON -DZOL_BENCH=OFF >/dev/null
cmake --build build-asan-clang -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan-clang --output-on-failure -j "$jobs" --timeout 600

# The code that runs on two threads: the receive ring from both sides and
# the serial port's receive thread.
echo "== the receive thread under ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOL_TSAN=ON -DZOL_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target platform_tests
TSAN_OPTIONS=halt_on_error=1 \
  ctest --test-dir build-tsan --output-on-failure -j "$jobs" --timeout 600 \
  -R '^(ReceiveRing|TermiosSerialPortTest)\.'

echo "== fuzz (${fuzz_seconds} s each)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZOL_FUZZ=ON -DZOL_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target zol_fuzzers
for fuzzer in build-fuzz/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  corpus="fuzz/corpus/${name#fuzz_}"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus/." "$work/"
  echo "-- $name"
  "$fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 "$work" 2>&1 | tail -n 2
  rm -rf "$work"
done
echo "All tests passed."
