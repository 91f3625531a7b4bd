#!/usr/bin/env bash
# Installs what the build needs, builds and runs the whole test suite.
#   scripts/test.sh            unit and end-to-end tests, then each fuzz target briefly
#   scripts/test.sh sanitize   the same tests under AddressSanitizer and UBSan
# Both stages first check that the C++ files are formatted. The main stage
# builds our code with warnings as errors; the sanitizer and fuzz builds,
# whose instrumentation and optimisation make the compilers warn about other
# things, do not stop at a warning.
set -euo pipefail
cd "$(dirname "$0")/.."
stage=${1:-main}
jobs=${JOBS:-2}

bash scripts/install-deps.sh
bash scripts/check-format.sh

case "$stage" in
  main)
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRISEL_WERROR=ON >/dev/null
    cmake --build build -j"$jobs"
    ctest --test-dir build --output-on-failure -j"$jobs" -LE gui
    # The window and desktop widget tests (label gui) drive real windows on a
    # private X server and read them through the accessibility bus, whose
    # registry sometimes misses a reply on a busy machine; such a test is run
    # again, up to three times in all, before it counts as failed.
    ctest --test-dir build --output-on-failure -j"$jobs" -L gui --repeat until-pass:3
    cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DBRISEL_FUZZ=ON \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build-fuzz -j"$jobs"
    ctest --test-dir build-fuzz --output-on-failure
    ;;
  sanitize)
    cmake -S . -B build-asan -DBRISEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
    cmake --build build-asan -j"$jobs"
    # The window tests (label gui) run in the main stage only: GTK keeps
    # allocations alive to the end of the process that LeakSanitizer would
    # report as leaks. The window's own logic runs here in test_app.
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE gui
    ;;
  *)
    echo "usage: scripts/test.sh [main|sanitize]" >&2
    exit 2
    ;;
esac
