# Sourced by the measured runs of brisel-app on a private X server: the
# forecast server and snapshot of render_env.sh, an Xvfb of its own, and the
# environment a program on it runs with. The caller sets its own EXIT trap
# (which should end $xvfb and $server and remove $work) after sourcing this.
#   APP       the program (default: build/bin/brisel_app_e2e)
#   APP_PORT  the port it was built against (default 47392)
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
APP=${APP:-$bench_dir/../build/bin/brisel_app_e2e}
APP_PORT=${APP_PORT:-47392}
[ -x "$APP" ] || { echo "no program at $APP (build the brisel_app_e2e target)" >&2; exit 2; }

BRISEL=$APP BRISEL_PORT=$APP_PORT source "$bench_dir/render_env.sh"
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
mkdir -p "$work/runtime"
chmod 700 "$work/runtime"

# Exports what a program on that screen runs with: its display, the Cairo
# renderer, and every XDG folder inside the run's own folder.
app_environment() {
  export DISPLAY=$display GDK_BACKEND=x11 GSK_RENDERER=cairo HOME=$work XDG_DATA_HOME=$work/data \
    XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
}
