#!/usr/bin/env bash
# Installs what the build needs, builds both programs, and runs the widget
# host's main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"${JOBS:-2}" --target brisel_program brisel_app_program
exec ./build/bin/brisel "$@"
