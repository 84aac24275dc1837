#!/usr/bin/env bash
# Receive-side benchmark of the terminal: 1 MB of text flooded from the TNC
# side in PACKET mode (shown, wrapped and kept in the scroll-back), timed until
# the last line is on the screen, with the program's CPU seconds, beside
# picocom on the same kind of pseudo-terminal; and the latency of one received
# character reaching the terminal while ZOL is idle (goal: under 5 ms).
#
#   scripts/bench_terminal.sh [--size BYTES] [--latency-samples N]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ZOL_BENCH_BUILD:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target zol >/dev/null
exec python3 bench/terminal_flood.py --zol "$build/bin/zol" "$@"
