#!/usr/bin/env bash
# Peak memory of `brisel render --widget now` and `--widget cities` (every
# family, seven entries) against a local server: /proc/<pid>/status sampled
# every millisecond while the program runs.
#   bench/memory.sh [RUNS]
# RssAnon is private memory (heap and stacks), RssFile mapped files
# (libraries, fonts, ICU data); VmHWM is the kernel's own peak of the two
# together (plus shared memory). Prints the largest of each per run in MiB.
set -euo pipefail
runs=${1:-3}
source "$(dirname "$0")/render_env.sh"
"${run_env[@]}" "$BRISEL" "${render_args[@]}" >/dev/null  # fonts and libraries into the page cache
for widget in now cities; do
  for i in $(seq "$runs"); do
    rm -rf "$work/out"
    python3 - "$widget" "${run_env[@]}" "$BRISEL" "${render_args[@]}" --widget "$widget" <<'PY'
import subprocess, sys, time
widget, command = sys.argv[1], sys.argv[2:]
child = subprocess.Popen(command, stdout=subprocess.DEVNULL)
peak = {"RssAnon": 0, "RssFile": 0, "VmHWM": 0}
while child.poll() is None:
    try:
        with open(f"/proc/{child.pid}/status") as status:
            for line in status:
                key, _, value = line.partition(":")
                if key in peak:
                    peak[key] = max(peak[key], int(value.split()[0]))
    except (FileNotFoundError, ProcessLookupError, ValueError):
        pass
    time.sleep(0.001)
print(f"{widget:6s} peak RssAnon {peak['RssAnon'] / 1024:6.1f} MiB  RssFile {peak['RssFile'] / 1024:6.1f} MiB"
      f"  VmHWM {peak['VmHWM'] / 1024:6.1f} MiB  (exit {child.returncode})")
PY
  done
done
