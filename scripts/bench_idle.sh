#!/usr/bin/env bash
# CPU that ZOL uses while idle for 10 s with its port open to the TNC
# simulator (goal: under 0.05 s). Runs ZOL in a detached tmux pane of 80x25.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
bin=${ZOL_BENCH_BIN:-$top/build/bin}
seconds=${1:-10}

station=$(mktemp -d /tmp/zol-bench-XXXXXX)
cp "$top/build/share/zol/ZOL.IMG" "$station/"
source "$top/scripts/zol_session.sh"
cleanup() {
  zol_session_stop
  rm -rf "$station"
}
trap cleanup EXIT
zol_session_start "$station" "$bin"
pid=$zol_pid
echo "measuring $(cat /proc/$pid/comm) (pid $pid)"
sleep 3  # start-up: the TNC set-up exchange

before=$(zol_cpu_ns)
sleep "$seconds"
after=$(zol_cpu_ns)
cpu=$(awk -v a="$after" -v b="$before" 'BEGIN { printf "%.4f", (a - b) / 1e9 }')
echo "zol idle for ${seconds} s with the port open: ${cpu} s of CPU (goal: under 0.05 s)"
awk -v c="$cpu" 'BEGIN { exit !(c < 0.05) }'
