#!/usr/bin/env bash
# Fails when a C++ file the repository tracks is not formatted as .clang-format
# says, and lists those files. `scripts/check-format.sh --fix` formats them.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.hpp')
if [[ ${1:-} == --fix ]]; then
  clang-format -i "${files[@]}"
  exit 0
fi
# One clang-format for all files; each complaint starts with the file's name.
if ! report=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
  echo "Not formatted (run scripts/check-format.sh --fix):" >&2
  grep -oE '^[^:]+\.(cpp|hpp):' <<<"$report" | sort -u | sed 's/:$//; s/^/  /' >&2
  exit 1
fi
echo "Formatting: all ${#files[@]} C++ files as .clang-format says."
