#!/usr/bin/env bash
# ZOL's resident size with a large logbook (goal at 1,000,000 contacts: under
# 64 MB). Makes a station folder with the logbook and both indexes, runs ZOL
# in a detached tmux pane of 80x25 with its port open to the TNC simulator,
# and reads VmRSS and VmHWM (the peak) from /proc: after start-up, after the
# logbook viewer's Bottom, Top, Index, Find and Browse, and after a Pack.
#
#   scripts/bench_logbook_rss.sh [CONTACTS]
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
build=${ZOL_BENCH_BUILD:-build-bench}
contacts=${1:-1000000}

station=$(mktemp -d /tmp/zol-rss-XXXXXX)
source "$top/scripts/zol_session.sh"
cleanup() {
  zol_session_stop
  rm -rf "$station"
}
trap cleanup EXIT

cp "$top/$build/share/zol/ZOL.IMG" "$station/"
"$top/$build/bench/bench_dbase" --make-logbook "$station" "$contacts"
zol_session_start "$station" "$top/$build/bin"
pid=$zol_pid

# Waits until ZOL has used under 5 ms of CPU in half a second (at most 120 s).
settle() {
  local before after
  before=$(zol_cpu_ns)
  for _ in $(seq 240); do
    sleep 0.5
    after=$(zol_cpu_ns)
    [ $((after - before)) -lt 5000000 ] && return 0
    before=$after
  done
  echo "ZOL did not settle" >&2
  return 1
}
keys() { tmux -L "$zol_sock" send-keys "$@"; settle; }
report() {
  awk -v what="$1" '/^VmRSS/ { rss = $2 } /^VmHWM/ { hwm = $2 }
    END { printf "%-34s RSS %6.1f MB   peak %6.1f MB\n", what, rss / 1024, hwm / 1024 }' \
    /proc/"$pid"/status
}

echo "zol with a logbook of $contacts contacts (goal at 1,000,000: under 64 MB)"
# Start-up is over once the call list is open (after the logbook and its indexes).
for _ in $(seq 600); do
  ls -l /proc/"$pid"/fd 2>/dev/null | grep -q CALLLIST.DBF && break
  sleep 0.1
done
settle
report "after start-up"
keys F10
keys O
keys T
keys I
keys F
keys D L 1 Enter
keys Space
keys B
keys PageDown PageDown PageDown
keys Escape
[ -n "${ZOL_RSS_SHOW:-}" ] && tmux -L "$zol_sock" capture-pane -p
report "after the viewer's moves and Find"
keys D
keys C
[ -n "${ZOL_RSS_SHOW:-}" ] && tmux -L "$zol_sock" capture-pane -p
report "after a Pack"
keys Q
