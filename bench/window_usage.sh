#!/usr/bin/env bash
# brisel-app's window with six saved places on a private X server (Xvfb),
# against the local forecast server: CPU while the live sky runs in the
# active window, while another window (its About dialog) is active, and
# while the window is hidden, and peak memory, from /proc/<pid>/stat and
# status.
#   bench/window_usage.sh [SECONDS]
# CPU is the share of one core over SECONDS (default 10) of each phase.
set -euo pipefail
seconds=${1:-10}
# The forecast server and the five places of the render measurements, and a
# sixth place added as a user would.
source "$(dirname "$0")/app_screen.sh"
app=
trap 'kill $app $server $xvfb ${DBUS_SESSION_BUS_PID:-} 2>/dev/null; rm -rf "$work"' EXIT
XDG_DATA_HOME=$work/data "$APP" places add --lat 35.6895 --lon 139.6917 --name Tokyo --country Japan >/dev/null
sleep 1

app_environment
# A session bus of its own, which the About dialog is opened over.
bus_out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus_out")
DBUS_SESSION_BUS_PID=$(sed -n 2p <<<"$bus_out")
export DBUS_SESSION_BUS_ADDRESS
"$APP" >/dev/null 2>&1 &
app=$!
window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^Brisel$' 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the window did not show" >&2; exit 1; }
pid=$app
sleep 3  # the forecasts come in and the previews are built

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
share() {
  local before after
  before=$(ticks)
  sleep "$seconds"
  after=$(ticks)
  awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.1f %% of a core", 100 * t / hz / s }'
}
# The sky runs in the window the user works in.
xdotool windowfocus --sync "$window"
sleep 1
echo "live sky, window active (medium Now widget and Cities): $(share)"
# Another window active: the About dialog, opened as any program may.
app_id=dev.brisel.Brisel
gdbus call --session --dest "$app_id" --object-path "/${app_id//.//}" --method org.gtk.Actions.Activate \
  about "[]" "{}" >/dev/null
sleep 1
echo "inactive (About dialog active): $(share)"
# Unmapped is iconified to X (Xvfb has no window manager to minimise it).
xdotool windowunmap "$window"
sleep 1
echo "hidden: $(share)"
awk '/^(VmHWM|RssAnon|RssFile)/ { printf "%s %.1f MiB  ", $1, $2 / 1024 } END { print "" }' "/proc/$pid/status"
