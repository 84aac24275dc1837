#!/usr/bin/env bash
# Runs every benchmark on a Release build (build-bench/): the database kit,
# ZOL's memory with a 1,000,000-contact logbook, the terminal display's
# output, the serial port and ZOL idle, the receive flood against picocom,
# the stall count over many floods, and ZOL's CPU while the serial device
# is gone. Figures only; nothing here is a test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j "$(nproc)"

echo "== database kit"
build-bench/bench/bench_dbase
echo "== zol's memory with a large logbook"
ZOL_BENCH_BUILD=build-bench bash scripts/bench_logbook_rss.sh
echo "== zollog"
build-bench/bench/bench_zollog
echo "== terminal display"
build-bench/bench/bench_platio
echo "== serial port idle"
build-bench/bench/bench_serial_idle 10
echo "== zol idle"
ZOL_BENCH_BIN="$PWD/build-bench/bin" bash scripts/bench_idle.sh 10
echo "== receive flood"
ZOL_BENCH_BUILD=build-bench bash scripts/bench_terminal.sh
echo "== receive stalls"
python3 bench/flood_stalls.py --zol build-bench/bin/zol --floods 21
echo "== zol with the serial device gone"
python3 bench/line_loss_cpu.py --bin build-bench/bin
