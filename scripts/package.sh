#!/usr/bin/env bash
# Builds the Debian package of Corvane and checks it.
#   scripts/package.sh [BUILD_DIR]   (default build-package/)
# The package lands in BUILD_DIR as corvane_<version>_<arch>.deb. Install it
# with:  sudo apt install ./BUILD_DIR/corvane_*.deb
# The check unpacks it into a temporary folder, looks at the layout and the
# permissions, and identifies a simulated BMC with the unpacked programs.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-package}
scripts/bootstrap.sh
settings=(-DCORVANE_INSTALL_SYSTEM_FILES=ON -DCMAKE_INSTALL_PREFIX=/opt/corvane)
# A build folder of its own is configured for the package alone; an existing
# one (CI passes build/, already built by the test run) keeps its settings.
if [ ! -f "$build/CMakeCache.txt" ]; then
  settings+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_BUILD_TESTS=OFF)
fi
cmake -S . -B "$build" -G Ninja "${settings[@]}" >/dev/null
cmake --build "$build"
rm -f "$build"/corvane_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/corvane_*.deb)
echo "package: $deb"
tests/package/check.sh "$deb"
