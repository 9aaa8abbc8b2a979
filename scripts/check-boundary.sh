#!/usr/bin/env bash
# Proves with clang-tidy that no exception can leave an exported function of
# the libraries: bugprone-exception-escape over every library source, with
# every C function the built libraries export listed as one that must not
# throw. Any finding fails the run.
#   scripts/check-boundary.sh [BUILD_DIR]   (default build/, already built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

command -v clang-tidy >/dev/null || { echo "check-boundary: clang-tidy is missing (scripts/bootstrap.sh installs it)" >&2; exit 1; }
[ -f "$build/compile_commands.json" ] || { echo "check-boundary: $build/compile_commands.json is missing: build first" >&2; exit 1; }

libs=(libportico.so libverscope.so libcorvane.so libcorvanesetup.so)
names=()
for lib in "${libs[@]}"; do
  [ -f "$build/bin/$lib" ] || { echo "check-boundary: $build/bin/$lib is missing: build first" >&2; exit 1; }
  while read -r _ kind name; do
    [ "$kind" = T ] && [[ "$name" != _Z* ]] && names+=("$name")
  done < <(nm -D --defined-only "$build/bin/$lib")
done
[ ${#names[@]} -gt 0 ] || { echo "check-boundary: the libraries export no C function?" >&2; exit 1; }
list=$(printf '%s,' "${names[@]}"); list=${list%,}

config="{Checks: '-*,bugprone-exception-escape', WarningsAsErrors: 'bugprone-exception-escape',
  CheckOptions: [{key: bugprone-exception-escape.FunctionsThatShouldNotThrow, value: '$list'}]}"

mapfile -t sources < <(git ls-files 'transport/src/*.cpp' 'sysinfo/src/*.cpp' 'core/src/*.cpp' 'setup/src/*.cpp')
echo "check-boundary: ${#names[@]} exported functions, ${#sources[@]} sources"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -n 4 \
     clang-tidy -p "$build" --quiet --extra-arg=-Wno-everything --config="$config" >"$log" 2>&1; then
  grep -E 'warning:|error:' "$log" | sort -u >&2 || cat "$log" >&2
  echo "check-boundary: an exception can leave an exported function (see above)" >&2
  exit 1
fi
echo "check-boundary: no exception leaves an exported function"
