# Sourced by the measured-run scripts: a forecast server on 127.0.0.1 that
# answers at once, and a data folder with a snapshot of five places, so that
# the brisel_e2e program renders real forecasts without the network.
#   BRISEL       the program (default: build/bin/brisel_e2e)
#   BRISEL_PORT  the port it was built against (default 47391)
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BRISEL=${BRISEL:-$bench_dir/../build/bin/brisel_e2e}
BRISEL_PORT=${BRISEL_PORT:-47391}
[ -x "$BRISEL" ] || { echo "no program at $BRISEL (build the brisel_e2e target)" >&2; exit 2; }

work=$(mktemp -d)
python3 "$bench_dir/forecast_server.py" "$BRISEL_PORT" &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/data/group.dev.brisel.shared"
cat >"$work/data/group.dev.brisel.shared/shared.json" <<'JSON'
{"places": [
  {"name": "Innsbruck", "country": "Austria", "latitude": 47.2692, "longitude": 11.4041, "isCurrentLocation": false},
  {"name": "Vienna", "country": "Austria", "latitude": 48.2085, "longitude": 16.3721, "isCurrentLocation": false},
  {"name": "Oslo", "country": "Norway", "latitude": 59.9127, "longitude": 10.7461, "isCurrentLocation": false},
  {"name": "Lisbon", "country": "Portugal", "latitude": 38.7167, "longitude": -9.1333, "isCurrentLocation": false},
  {"name": "Reykjavík", "country": "Iceland", "latitude": 64.1355, "longitude": -21.8954, "isCurrentLocation": false}
 ], "selectedID": "47.269,11.404", "unit": "celsius"}
JSON
for _ in $(seq 50); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $BRISEL_PORT), 0.1)" 2>/dev/null && break
  sleep 0.1
done

# The environment and arguments of a render on that snapshot at a fixed date:
#   "${run_env[@]}" "$BRISEL" "${render_args[@]}" [options]
run_env=(env -u LC_ALL TZ=Europe/Vienna LANG=en_US.UTF-8 XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache")
render_args=(render --out "$work/out" --now 2026-12-16T10:20:00Z)
