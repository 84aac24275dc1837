# Sourced by the benchmark scripts that run ZOL itself: a station folder with
# the TNC simulator on its port and ZOL in a detached tmux pane of 80x25.
#
#   zol_session_start STATION BIN   starts both; sets zol_pid
#   zol_cpu_ns                      CPU nanoseconds of all of ZOL's threads
#   zol_session_stop                ends both (set it as the EXIT trap)
zol_sock="zol-bench-$$"
zol_sim=""
zol_pid=""

zol_session_start() {
  local station=$1 bin=$2
  "$bin/tncsim" --link "$station/tnc" >"$station/tncsim.log" 2>&1 &
  zol_sim=$!
  for _ in $(seq 50); do [ -e "$station/tnc" ] && break; sleep 0.1; done
  tmux -L "$zol_sock" new-session -d -x 80 -y 25 \
    "cd '$station' && ZOL_COM1='$station/tnc' exec '$bin/zol'"
  for _ in $(seq 50); do
    zol_pid=$(pgrep -n -x zol -P "$(tmux -L "$zol_sock" display -p '#{pane_pid}')" 2>/dev/null || true)
    [ -z "$zol_pid" ] && zol_pid=$(tmux -L "$zol_sock" display -p '#{pane_pid}')
    [ -n "$zol_pid" ] && break
    sleep 0.1
  done
}

zol_cpu_ns() { cat /proc/"$zol_pid"/task/*/schedstat | awk '{ s += $1 } END { printf "%.0f\n", s }'; }

zol_session_stop() {
  tmux -L "$zol_sock" kill-server 2>/dev/null || true
  if [ -n "$zol_sim" ]; then
    kill "$zol_sim" 2>/dev/null || true
    wait "$zol_sim" 2>/dev/null || true
  fi
}
