#!/usr/bin/env bash
# Builds ZOL and runs it in a fresh station folder against the TNC simulator,
# which plays the other station. Leave ZOL with Alt-X; the simulator ends with it.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only what the demo runs: the two programs and ZOL's data (the tests,
# fuzzers and benchmarks are left to scripts/test.sh).
cmake --build build -j "$(nproc)" --target zol tncsim zol_image

# ZOL finds ZOL.IMG and country.lst in build/share/zol, beside its program.
station=$(mktemp -d /tmp/zol-station-XXXXXX)
link="$station/tnc"

"$top/build/bin/tncsim" --link "$link" --traffic "$top/build/share/zol/sample-traffic.txt" \
  >"$station/tncsim.log" 2>&1 &
sim=$!
cleanup() {
  kill "$sim" 2>/dev/null || true
  wait "$sim" 2>/dev/null || true
}
trap cleanup EXIT

for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
if [ ! -e "$link" ]; then
  echo "The TNC simulator did not start; see $station/tncsim.log" >&2
  exit 1
fi

echo "Station folder: $station"
status=0
"$top/build/bin/zol" --station "$station" --com1 "$link" || status=$?
echo "ZOL ended (exit code $status). The station folder $station keeps its files."
exit "$status"
