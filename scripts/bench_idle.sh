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
sock="zol-bench-$$"
"$bin/tncsim" --link "$station/tnc" >"$station/tncsim.log" 2>&1 &
sim=$!
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  kill "$sim" 2>/dev/null || true
  wait "$sim" 2>/dev/null || true
  rm -rf "$station"
}
trap cleanup EXIT
for _ in $(seq 50); do [ -e "$station/tnc" ] && break; sleep 0.1; done

tmux -L "$sock" new-session -d -x 80 -y 25 \
  "cd '$station' && ZOL_COM1='$station/tnc' exec '$bin/zol'"
pid=""
for _ in $(seq 50); do
  pid=$(pgrep -n -x zol -P "$(tmux -L "$sock" display -p '#{pane_pid}')" 2>/dev/null || true)
  [ -z "$pid" ] && pid=$(tmux -L "$sock" display -p '#{pane_pid}')
  [ -n "$pid" ] && break
  sleep 0.1
done
echo "measuring $(cat /proc/$pid/comm) (pid $pid)"
sleep 3  # start-up: the TNC set-up exchange

# CPU nanoseconds of all of the process's threads (the receive thread too).
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { print s }'; }
before=$(cpu_ns "$pid")
sleep "$seconds"
after=$(cpu_ns "$pid")
cpu=$(awk -v a="$after" -v b="$before" 'BEGIN { printf "%.4f", (a - b) / 1e9 }')
echo "zol idle for ${seconds} s with the port open: ${cpu} s of CPU (goal: under 0.05 s)"
awk -v c="$cpu" 'BEGIN { exit !(c < 0.05) }'
