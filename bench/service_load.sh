#!/usr/bin/env bash
# What the forecast service sees of Brisel: against a local server that, like
# the real one, works on one request at a time and takes 150 ms for each,
#  1. the wall time of `brisel render` (both widgets, every family) with six
#     places and nothing cached, and the requests it sent;
#  2. the requests a tmux status line sends in a day: `brisel bar --once`
#     every 15 s, run here for SIMULATED_HOURS with the clock (--now) stepped
#     15 s per run, and scaled to 24 hours;
#  3. the requests of `brisel watch`, a bar run every second and a render
#     every 20 s together, for TOGETHER_SECONDS (default 60) on the real clock.
# Each count comes with the most requests the server had in flight at once.
#   bench/service_load.sh [RUNS] [SIMULATED_HOURS]
#   BRISEL  the program (default: build/bin/brisel_e2e, a test build, which
#           takes the server's address from BRISEL_TEST_SERVICE_URL)
#   PORT    the server's port (default 47393)
set -euo pipefail
runs=${1:-5}
hours=${2:-2}
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BRISEL=${BRISEL:-$bench_dir/../build/bin/brisel_e2e}
PORT=${PORT:-47393}
[ -x "$BRISEL" ] || { echo "no program at $BRISEL (build the brisel_e2e target)" >&2; exit 2; }

work=$(mktemp -d)
python3 "$bench_dir/forecast_server.py" "$PORT" --delay 150 --one-at-a-time --log "$work/requests" &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $PORT), 0.1)" 2>/dev/null && break
  sleep 0.1
done
mkdir -p "$work/data/group.dev.brisel.shared" "$work/config"
cat >"$work/data/group.dev.brisel.shared/shared.json" <<'JSON'
{"places": [
  {"name": "Innsbruck", "country": "Austria", "latitude": 47.2692, "longitude": 11.4041, "isCurrentLocation": false},
  {"name": "Vienna", "country": "Austria", "latitude": 48.2085, "longitude": 16.3721, "isCurrentLocation": false},
  {"name": "Oslo", "country": "Norway", "latitude": 59.9127, "longitude": 10.7461, "isCurrentLocation": false},
  {"name": "Lisbon", "country": "Portugal", "latitude": 38.7167, "longitude": -9.1333, "isCurrentLocation": false},
  {"name": "Reykjavík", "country": "Iceland", "latitude": 64.1355, "longitude": -21.8954, "isCurrentLocation": false},
  {"name": "Tokyo", "country": "Japan", "latitude": 35.6895, "longitude": 139.6917, "isCurrentLocation": false}
 ], "selectedID": "47.269,11.404", "unit": "celsius"}
JSON
run_env=(env -u LC_ALL TZ=Europe/Vienna LANG=en_US.UTF-8 XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
  XDG_CONFIG_HOME="$work/config" BRISEL_TEST_SERVICE_URL="http://127.0.0.1:$PORT")

# Requests logged so far, the places they asked for, and the most in flight.
counts() { awk '{n++; p += $1; if ($2 > m) m = $2} END {printf "%d requests for %d places, at most %d at once", n, p, m}' "$1"; }

: >"$work/walls"
for i in $(seq "$runs"); do
  rm -rf "$work/out" "$work/cache"
  : >"$work/requests"
  /usr/bin/time -f "%e" -o "$work/one" "${run_env[@]}" "$BRISEL" render --out "$work/out" \
    --now 2026-12-16T10:20:00Z >/dev/null
  echo "render $i: wall $(cat "$work/one")s, $(counts "$work/requests")"
  cat "$work/one" >>"$work/walls"
done
sort -n "$work/walls" | awk '{w[NR] = $1} END {printf "median render wall %.2fs\n", w[int((NR + 1) / 2)]}'
: >"$work/requests"
"${run_env[@]}" "$BRISEL" render --out "$work/out" --now 2026-12-16T10:20:00Z >/dev/null
echo "a second render at once: $(counts "$work/requests")"

rm -rf "$work/cache"
: >"$work/requests"
steps=$((hours * 240))
start=$(date -u -d 2026-12-16T10:20:00Z +%s)
for i in $(seq 0 $((steps - 1))); do
  now=$(date -u -d "@$((start + 15 * i))" +%Y-%m-%dT%H:%M:%SZ)
  "${run_env[@]}" "$BRISEL" bar --once --format text --now "$now" >/dev/null
done
n=$(wc -l <"$work/requests")
echo "tmux bar, every 15 s for ${hours} h: $(counts "$work/requests"); per day: $((n * 24 / hours)) requests"

# Everything at once on the real clock: `brisel watch`, a bar run every
# second and a render every 20 s, for TOGETHER_SECONDS (default 60).
together=${TOGETHER_SECONDS:-60}
rm -rf "$work/cache"
: >"$work/requests"
"${run_env[@]}" "$BRISEL" watch --out "$work/watch" >/dev/null &
watcher=$!
runs_started=()
for i in $(seq "$together"); do
  "${run_env[@]}" "$BRISEL" bar --once --format text >/dev/null &
  runs_started+=($!)
  if [ $((i % 20)) -eq 1 ]; then
    "${run_env[@]}" "$BRISEL" render --out "$work/out" >/dev/null &
    runs_started+=($!)
  fi
  sleep 1
done
wait "${runs_started[@]}" || true
kill -TERM $watcher
wait $watcher || true
echo "watch, a bar every second and a render every 20 s, for ${together} s: $(counts "$work/requests")"
