#!/usr/bin/env bash
# Receive-side benchmark of the terminal (bench/terminal_flood.py): floods of
# 1 MB and 10 MB from the TNC side, ZOL and picocom each in an 80x25 tmux
# pane, with wall and CPU time and their ratios, the bytes written to the
# terminal, a typed key's way to the screen during a flood, and ZOL idle.
#
#   scripts/bench_terminal.sh [terminal_flood.py options, e.g. --repeat 5]
#
# ZOL_BENCH_BUILD names a build folder configured already (scripts/bench.sh
# passes its Release build); without it build-bench/ is made, as Release.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ZOL_BENCH_BUILD:-}
if [ -z "$build" ]; then
  build=build-bench
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target zol zol_image >/dev/null
exec python3 bench/terminal_flood.py --zol "$build/bin/zol" "$@"
