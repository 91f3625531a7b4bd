#!/usr/bin/env bash
# brisel-app desktop on a private X server (Xvfb) under openbox, against the
# local forecast server: CPU and private memory with three still widgets,
# then CPU of one animated medium Now widget while it shows, while a window
# covers it and while it is minimised; from /proc/<pid>/stat and smaps_rollup.
#   bench/desktop_usage.sh [SECONDS]
# CPU is the share of one core over SECONDS (default 10) of each phase.
set -euo pipefail
seconds=${1:-10}
source "$(dirname "$0")/app_screen.sh"
wm=
host=
cover=
trap 'kill $cover $host $wm $server $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
app_environment
export NO_AT_BRIDGE=1
openbox >/dev/null 2>&1 &
wm=$!
sleep 1

ticks() { awk '{print $14 + $15}' "/proc/$host/stat"; }
private_kib() { awk '/^Private_(Clean|Dirty)/ { kib += $2 } END { print kib }' "/proc/$host/smaps_rollup"; }
hz=$(getconf CLK_TCK)
# CPU over the phase, and the largest private memory seen in it.
measure() {
  local before after peak=0 now
  before=$(ticks)
  for _ in $(seq $((seconds * 4))); do
    now=$(private_kib)
    ((now > peak)) && peak=$now
    sleep 0.25
  done
  after=$(ticks)
  awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" -v p="$peak" \
    'BEGIN { printf "%.1f %% of a core, peak private memory %.1f MiB", 100 * t / hz / s, p / 1024 }'
}
# Waits for N widget windows, then for their pictures.
await_widgets() {
  for _ in $(seq 100); do
    [ "$(xdotool search --onlyvisible --name '^Brisel widget' 2>/dev/null | wc -l)" -eq "$1" ] && break
    sleep 0.1
  done
  sleep 2  # the first timelines come in and the pictures are drawn
}

# The host runs first, so that `widgets add` leaves the widgets to it.
"$APP" desktop >/dev/null 2>&1 &
host=$!
sleep 1
"$APP" widgets add now --family small --at 20,20 >/dev/null
"$APP" widgets add now --family medium --at 220,20 >/dev/null
"$APP" widgets add cities --family large --at 20,220 >/dev/null
await_widgets 3
echo "three still widgets: $(measure)"

for _ in 1 2 3; do "$APP" widgets remove 1 >/dev/null; done
"$APP" widgets add now --family medium --at 20,20 --animate >/dev/null
await_widgets 1
echo "animated medium Now, shown: $(measure)"
xmessage -geometry 1280x1024+0+0 "a window over the widget" >/dev/null 2>&1 &
cover=$!
sleep 1
echo "animated medium Now, covered: $(measure)"
kill "$cover"
sleep 0.5
xdotool windowminimize "$(xdotool search --name '^Brisel widget' | head -1)"
sleep 1
echo "animated medium Now, minimised: $(measure)"
