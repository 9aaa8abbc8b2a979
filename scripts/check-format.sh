#!/usr/bin/env bash
# Checks that every C and C++ source follows .clang-format. The house style
# is pinned to clang-format 14 (Debian's); other versions lay some constructs
# out differently, so with another version the check says so and is skipped.
#   scripts/check-format.sh          check, list the files that differ
#   scripts/check-format.sh --fix    rewrite them in place
set -euo pipefail
cd "$(dirname "$0")/.."

command -v clang-format >/dev/null || { echo "check-format: clang-format is missing (scripts/bootstrap.sh installs it)" >&2; exit 1; }
major=$(clang-format --version | sed -n 's/.*version \([0-9]*\).*/\1/p')
if [ "$major" != 14 ]; then
  echo "check-format: SKIPPED: clang-format $major is not the pinned version 14"
  exit 0
fi

mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.c')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${sources[@]}"
  exit 0
fi
mapfile -t differing < <(clang-format --dry-run "${sources[@]}" 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning:.*/\1/p' | sort -u)
if [ ${#differing[@]} -gt 0 ]; then
  echo "check-format: these files differ from .clang-format (scripts/check-format.sh --fix rewrites them):" >&2
  printf '  %s\n' "${differing[@]}" >&2
  exit 1
fi
echo "check-format: ${#sources[@]} sources follow .clang-format"
