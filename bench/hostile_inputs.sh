#!/usr/bin/env bash
# Time and memory of the programs on hostile input:
#   - a place named with N letters and no space (render of the Now widget, small);
#   - how long watch and bar take to end after SIGTERM while the server stalls,
#     and how long the bar takes to print its first line;
#   - peak memory of `places add` and `bar --once` on a 109 MB snapshot, and of
#     `render` on a 7 MB forecast, a 1.9 MB one and one near the most values
#     an answer may hold.
#   bench/hostile_inputs.sh
# BRISEL and BRISEL_APP name the test builds of the two programs (default:
# build/bin/brisel_e2e and build/bin/brisel_app_e2e, built against ports
# 47391 and 47392).
set -euo pipefail
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BRISEL=${BRISEL:-$bench_dir/../build/bin/brisel_e2e}
BRISEL_APP=${BRISEL_APP:-$bench_dir/../build/bin/brisel_app_e2e}
LETTERS=${LETTERS:-"1000 10000"}
work=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill $server 2>/dev/null; rm -rf "$work"' EXIT
group="$work/data/group.dev.brisel.shared"
mkdir -p "$group"
run_env=(env -u LC_ALL TZ=Europe/Vienna LANG=en_US.UTF-8 XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache")

serve() {  # serve MODE [BYTES]
  [ -n "$server" ] && kill $server 2>/dev/null && wait $server 2>/dev/null || true
  python3 "$bench_dir/hostile_server.py" 47391 "$@" &
  server=$!
  for _ in $(seq 100); do
    python3 -c "import socket; socket.create_connection(('127.0.0.1', 47391), 0.1)" 2>/dev/null && return
    sleep 0.1
  done
}

# Peak resident memory (VmHWM, MiB) and wall time of a command.
peak() {
  python3 - "$@" <<'PY'
import subprocess, sys, time
start = time.monotonic()
child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
hwm = 0
while child.poll() is None:
    try:
        with open(f"/proc/{child.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    hwm = max(hwm, int(line.split()[1]))
    except (FileNotFoundError, ProcessLookupError, ValueError):
        pass
    time.sleep(0.002)
print(f"peak {hwm / 1024:7.1f} MiB  wall {time.monotonic() - start:6.2f} s  exit {child.returncode}")
PY
}

echo "== a name of N letters without a space: render --widget now --family small"
serve large 30000
for n in $LETTERS; do
  python3 - "$n" >"$group/shared.json" <<'PY'
import json, sys
print(json.dumps({"places": [{"name": "a" * int(sys.argv[1]), "latitude": 47.2692, "longitude": 11.4041,
                              "isCurrentLocation": False}], "unit": "celsius"}))
PY
  rm -rf "$work/out"
  printf "N=%-6s " "$n"
  peak "${run_env[@]}" "$BRISEL" render --out "$work/out" --now 2026-12-16T10:20:00Z --widget now --family small
done

echo "== a stalled server: SIGTERM 1 s after start"
serve stall
echo '{"places":[{"name":"Innsbruck","latitude":47.2692,"longitude":11.4041,"isCurrentLocation":false}],"unit":"celsius"}' \
  >"$group/shared.json"
for program in "bar --format text" "watch --widget now --family small --out $work/watch"; do
  python3 - "${run_env[@]}" "$BRISEL" $program <<'PY'
import os, select, signal, subprocess, sys, time
start = time.monotonic()
child = subprocess.Popen(sys.argv[1:], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
first = None
ready, _, _ = select.select([child.stdout], [], [], 1.0)
if ready:
    child.stdout.readline()
    first = time.monotonic() - start
time.sleep(max(0.0, 1.0 - (time.monotonic() - start)))
told = time.monotonic()
child.send_signal(signal.SIGTERM)
try:
    child.wait(120)
    gone = f"{time.monotonic() - told:6.2f} s"
except subprocess.TimeoutExpired:
    child.kill()
    gone = "over 120 s"
line = f"{first:5.2f} s" if first is not None else "none within 1 s"
print(f"{'watch' if 'watch' in sys.argv else 'bar':6s} first line {line}; gone {gone} after SIGTERM")
PY
done

echo "== a snapshot of 109 MB"
python3 - >"$group/shared.json" <<'PY'
import json
place = {"name": "P" * 900, "latitude": 47.2692, "longitude": 11.4041, "isCurrentLocation": False}
print(json.dumps({"places": [place] * 112000, "unit": "celsius"}))
PY
ls -la "$group/shared.json" | awk '{printf "snapshot %.0f MB\n", $5 / 1e6}'
cp "$group/shared.json" "$work/big.json"
printf "places add  "
peak "${run_env[@]}" "$BRISEL_APP" places add --lat 1 --lon 1 --name One
cp "$work/big.json" "$group/shared.json"
serve large 30000
printf "bar --once  "
peak "${run_env[@]}" "$BRISEL" bar --once --now 2026-12-16T10:20:00Z

echo "== a forecast of 7 MB: render --widget now"
echo '{"places":[{"name":"Innsbruck","latitude":47.2692,"longitude":11.4041,"isCurrentLocation":false}],"unit":"celsius"}' \
  >"$group/shared.json"
# The last is about as many values as an answer may hold (50,000).
for bytes in 7000000 1900000 330000; do
  serve large "$bytes"
  size=$(curl -s http://127.0.0.1:47391/v1/forecast | wc -c)
  rm -rf "$work/out"
  printf "body %4.1f MB  " "$(awk "BEGIN {print $size / 1e6}")"
  peak "${run_env[@]}" "$BRISEL" render --out "$work/out" --now 2026-12-16T10:20:00Z --widget now
done
