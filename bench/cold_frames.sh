#!/usr/bin/env bash
# The first frame of every kind by day and night with an empty sprite bank,
# each in a process of its own (the bank lives as long as the process).
#   bench/cold_frames.sh [BENCH_SCENE]
# Prints the CPU milliseconds of each first frame.
set -euo pipefail
bench=${1:-$(dirname "$0")/../build/bin/bench_scene}
for kind in $(seq 0 14); do
  for day in 1 0; do
    "$bench" --benchmark_filter="^BM_FirstFrameCold/$kind/$day/" --benchmark_format=csv 2>/dev/null |
      awk -F, 'NR > 1 {gsub(/"/, "", $8); printf "%-22s %8.1f ms cpu\n", $8, $4}'
  done
done
