#!/usr/bin/env bash
# Renders every dialog of the desktop program, and the message boxes of its
# checks, to PNG files in English and Japanese, against the simulated BMC.
#   scripts/render-dialogs.sh [OUTDIR]     (default: build/dialogs)
# No display is needed (Qt's offscreen platform).
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
  -h|--help) sed -n '2,5p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
esac
out="${1:-build/dialogs}"

scripts/bootstrap.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target corvane-render-dialogs

mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen
# The program's own notes about the offscreen platform are no news here.
export QT_LOGGING_RULES="qt.qpa.*=false"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! build/bin/corvane-render-dialogs "$out" >"$log" 2>&1; then
  echo "render-dialogs.sh: rendering failed:" >&2
  cat "$log" >&2
  exit 1
fi
grep '\.png$' "$log"
echo "render-dialogs.sh: $(grep -c '\.png$' "$log") pictures in $out"
