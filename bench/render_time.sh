#!/usr/bin/env bash
# CPU (user + sys) and wall time of `brisel render` of both widgets, every
# family, seven entries each, against a local server that answers at once,
# and its minor page faults (fresh memory touched: each costs a trap).
#   bench/render_time.sh [RUNS] [extra render options...]
# Prints one line per run and the medians. With WRAP set (for example
# WRAP="perf record -g -o /tmp/render.perf") each run goes through it instead
# of being timed.
set -euo pipefail
runs=${1:-5}
shift || true
source "$(dirname "$0")/render_env.sh"
"${run_env[@]}" "$BRISEL" "${render_args[@]}" "$@" >/dev/null  # fonts and libraries into the page cache
: >"$work/times"
for i in $(seq "$runs"); do
  rm -rf "$work/out"
  if [ -n "${WRAP:-}" ]; then
    "${run_env[@]}" $WRAP "$BRISEL" "${render_args[@]}" "$@" >/dev/null
    continue
  fi
  /usr/bin/time -f "%U %S %e %R" -o "$work/one" "${run_env[@]}" "$BRISEL" "${render_args[@]}" "$@" >/dev/null
  read -r user sys wall faults <"$work/one"
  cpu=$(awk "BEGIN {print $user + $sys}")
  echo "run $i: user ${user}s sys ${sys}s cpu ${cpu}s wall ${wall}s minor faults ${faults}"
  echo "$cpu $wall $faults" >>"$work/times"
done
[ -n "${WRAP:-}" ] && exit 0
echo "pictures: $(find "$work/out" -name '*.png' | wc -l), $(du -sk "$work/out" | cut -f1) KiB"
sort -n -k1 "$work/times" | awk '{c[NR] = $1} END {printf "median cpu %.2fs\n", c[int((NR + 1) / 2)]}'
sort -n -k2 "$work/times" | awk '{w[NR] = $2} END {printf "median wall %.2fs\n", w[int((NR + 1) / 2)]}'
sort -n -k3 "$work/times" | awk '{f[NR] = $3} END {printf "median minor faults %d\n", f[int((NR + 1) / 2)]}'
