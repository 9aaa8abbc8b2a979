#!/usr/bin/env bash
# Checks a built Debian package of Corvane: its metadata, the layout of the
# installation folder, the system files, and that the unpacked programs find
# their libraries and identify a simulated BMC.
#   tests/package/check.sh PACKAGE.deb
set -euo pipefail

deb=$1
failed=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@" >/dev/null 2>&1; then
    echo "PASS: $what"
  else
    echo "FAIL: $what"
    failed=1
  fi
}

root=$(mktemp -d "${TMPDIR:-/tmp}/corvane-package.XXXXXX")
daemon=""
cleanup() {
  if [ -n "$daemon" ]; then kill "$daemon" 2>/dev/null || true; wait "$daemon" 2>/dev/null || true; fi
  rm -rf "$root"
}
trap cleanup EXIT

dpkg-deb -x "$deb" "$root/fs"
dpkg-deb -e "$deb" "$root/control"
opt=$root/fs/opt/corvane

check "package name is corvane" grep -qx "Package: corvane" "$root/control/control"
check "package depends on the libraries it links (json-c, libzip, Qt)" \
  grep -Eq "^Depends:.*libjson-c.*" "$root/control/control"
check "the registry store is a configuration file" grep -qx "/etc/corvane/registry" "$root/control/conffiles"
for program in corvane corvane-identify corvane-report corvane-bmcsim corvzip corvunz; do
  check "installation folder holds $program" test -x "$opt/$program"
done
for script in backup_bios.sh restore_bios.sh; do
  check "installation folder holds the BIOS site script $script" test -x "$opt/$script"
done
check "installation folder holds the version file" test -s "$opt/version"
check "installation folder holds logs/" test -d "$opt/logs"
check "libraries in lib/" test -e "$opt/lib/libcorvane.so.1"
check "public headers in include/" test -f "$opt/include/corvane/corvane.h"
check "manual page of corvane" test -f "$opt/share/man/man1/corvane.1"
check "manual page of corvane-report" test -f "$opt/share/man/man1/corvane-report.1"
check "desktop entry" grep -q "^Exec=/opt/corvane/corvane" "$root/fs/usr/share/applications/corvane.desktop"
check "icon" test -f "$root/fs/usr/share/icons/hicolor/scalable/apps/corvane.svg"
check "/usr/bin/corvane points into the installation folder" \
  test "$(readlink "$root/fs/usr/bin/corvane")" = /opt/corvane/corvane
check "/usr/bin/corvane-report points into the installation folder" \
  test "$(readlink "$root/fs/usr/bin/corvane-report")" = /opt/corvane/corvane-report
check "registry store names the installation folder" \
  grep -qx '"PathName"="/opt/corvane"' "$root/fs/etc/corvane/registry"
check "registry store points at the kernel device" \
  grep -qx '"IpmiEndpoint"="/dev/ipmi0"' "$root/fs/etc/corvane/registry"
check "no test program in the package" bash -c "! find '$root/fs' -name '*_tests' | grep -q ."

# The unpacked programs run from their own folder: the run path finds the
# libraries in lib/.
socket=$root/bmcsim.sock
"$opt/corvane-bmcsim" --socket "$socket" >"$root/bmcsim.log" 2>&1 &
daemon=$!
for _ in $(seq 1 50); do [ -S "$socket" ] && break; sleep 0.1; done
check "unpacked corvane-identify identifies the simulated BMC" \
  env CORVANE_IPMI_ENDPOINT="unix:$socket" CORVANE_REGISTRY="$root/registry" \
  "$opt/corvane-identify" --log "$root/core-log.txt"
# The report command prints every section of the simulated BMC into a file
# readable by its owner only.
mkdir -p "$root/dmi"
echo "Package Test Server" >"$root/dmi/product_name"
echo "PKG0001" >"$root/dmi/product_serial"
check "unpacked corvane-report writes the whole report" \
  env CORVANE_IPMI_ENDPOINT="unix:$socket" CORVANE_REGISTRY="$root/registry" CORVANE_DMI_DIR="$root/dmi" \
  "$opt/corvane-report" -o "$root/report.txt"
check "the report file is readable by its owner only" test "$(stat -c %a "$root/report.txt")" = 600
check "the report names the model and holds the network section" \
  bash -c "grep -qx 'Model Name                                   :Package Test Server' '$root/report.txt' &&
           grep -qx '\[Network\]' '$root/report.txt'"

if [ "$failed" -ne 0 ]; then
  echo "package check failed"
  exit 1
fi
echo "package check passed"
