#!/usr/bin/env bash
# Runs the desktop program against the simulated BMC.
#   scripts/run.sh [PROFILE] [--product-id XXXX]
# PROFILE: standard (default), standard2, dyad, dyad1, dyad2, brevon, pesca.
# Installs what is missing, builds in build/, starts corvane-bmcsim on a
# socket in a temporary folder, writes a registry store whose "PathName" is
# the staging installation .stage/ (logs in .stage/logs/), and starts
# `corvane`. The simulator keeps its configuration in .stage/state/PROFILE,
# so that what one run writes the next one reads. A machine without DMI data
# gets a stand-in folder (CORVANE_DMI_DIR) with the profile's BIOS version,
# product name and serial number. Without a display it says so, prints what
# corvane-identify finds, and shows what can be done instead.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

usage() {
  sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
}

profile=standard
product=()
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --product-id)
      [ $# -ge 2 ] || { echo "run.sh: --product-id needs four hex digits" >&2; exit 2; }
      product=(--product-id "$2"); shift 2 ;;
    --product-id=*) product=(--product-id "${1#*=}"); shift ;;
    -*) echo "run.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
    *) profile="$1"; shift ;;
  esac
done
case "$profile" in
  standard|standard2|dyad|dyad1|dyad2|brevon|pesca) ;;
  *) echo "run.sh: unknown profile '$profile' (standard, standard2, dyad, dyad1, dyad2, brevon, pesca)" >&2; exit 2 ;;
esac

scripts/bootstrap.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target corvane corvane-bmcsim corvane-identify corvzip corvunz

work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-run.XXXXXX")
daemon=""
cleanup() {
  if [ -n "$daemon" ] && kill -0 "$daemon" 2>/dev/null; then
    kill "$daemon" 2>/dev/null || true
    wait "$daemon" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

stage="$root/.stage"
mkdir -p "$stage/logs" "$stage/state/$profile"
# The installation folder holds the archive tools, the BIOS site scripts and
# the version file beside the program, as an installed one does.
for tool in corvzip corvunz backup_bios.sh restore_bios.sh version; do
  ln -sfn "$root/build/bin/$tool" "$stage/$tool"
done
socket="$work/bmcsim.sock"

# The registry store: the system's key, and the RAS service's watchdog and
# shutdown-monitoring values for the monitoring dialogs.
cat >"$work/registry" <<REG
[SOFTWARE\\VYR\\CORVANE]
"PathName"="$stage"
"DebugMode"="0"
[SYSTEM\\CurrentControlSet\\Services\\VYRRAS\\Parameters]
"WDTEnable"=dword:00000000
"WDTCountValue"=dword:0000012c
"WDTPollingTime"=dword:0000001e
"WDTTimeoutAction"=dword:00000000
"WDTPreTimeoutInterval"=dword:00000000
"SDMonitorEnable"=dword:00000000
"SDCountValue"=dword:00000384
"SDTimeoutAction"=dword:00000000
[SYSTEM\\CurrentControlSet\\Services\\VYRRAS\\Parameters\\default]
"WDTCountValueMax"=dword:00000258
"WDTCountValueMin"=dword:0000003c
"WDTPollingTimeMax"=dword:0000003c
"WDTPollingTimeMin"=dword:0000001e
"SDCountValueMax"=dword:00001770
"SDCountValueMin"=dword:0000012c
REG
# The two-module series finds its BIOS tool through this key; the BIOS image
# of a backup passes through the tool's folder.
case "$profile" in
  dyad*)
    mkdir -p "$work/dbg"
    : >"$work/dbg/dbg.exe"
    printf '[SOFTWARE\\VYR\\dyadseries]\n"dbgPath"="%s"\n' "$work/dbg/dbg.exe" >>"$work/registry" ;;
esac

# The host's DMI data: the machine's own when it has any (a real server),
# else a stand-in laid out like /sys/class/dmi/id with the values a server
# of this profile would carry.
if [ ! -r /sys/class/dmi/id/bios_version ] && [ -z "${CORVANE_DMI_DIR:-}" ]; then
  case "$profile" in
    standard)        dmi=("R1.07.0" "VYR R120 M2" "VYR1200071") ;;
    standard2)       dmi=("R2.03.1" "VYR R220 M3" "VYR2200104") ;;
    dyad|dyad1|dyad2) dmi=("D4.10.0" "VYR DX40 Dyad" "VYR4000318") ;;
    brevon)          dmi=("B3.22.0" "VYR Brevon B310" "VYR3100522") ;;
    pesca)           dmi=("P5.01.2" "VYR Pesca P520" "VYR5200046") ;;
  esac
  mkdir -p "$work/dmi"
  printf '%s\n' "${dmi[0]}" >"$work/dmi/bios_version"
  printf '%s\n' "${dmi[1]}" >"$work/dmi/product_name"
  printf '%s\n' "${dmi[2]}" >"$work/dmi/product_serial"
  export CORVANE_DMI_DIR="$work/dmi"
  echo "run.sh: this machine has no DMI data; the program sees the stand-in in $CORVANE_DMI_DIR"
fi

build/bin/corvane-bmcsim --profile "$profile" "${product[@]}" --socket "$socket" \
  --state "$stage/state/$profile" >"$work/bmcsim.log" 2>&1 &
daemon=$!
for _ in $(seq 1 50); do
  [ -S "$socket" ] && break
  kill -0 "$daemon" 2>/dev/null || break
  sleep 0.1
done
if [ ! -S "$socket" ]; then
  echo "run.sh: the simulated BMC did not start:" >&2
  cat "$work/bmcsim.log" >&2
  exit 1
fi
cat "$work/bmcsim.log"

export CORVANE_REGISTRY="$work/registry"
export CORVANE_IPMI_ENDPOINT="unix:$socket"
# The sample BIOS scripts of the tool folder save and restore the simulated
# server's BIOS NVRAM image, which the simulator keeps in its state folder.
export CORVANE_BIOS_NVRAM="$stage/state/$profile/bios-nvram.bin"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo
  echo "run.sh: there is no display here (neither DISPLAY nor WAYLAND_DISPLAY is set),"
  echo "so the desktop program cannot open its window."
  echo
  echo "What the program would find on this simulated BMC (build/bin/corvane-identify):"
  build/bin/corvane-identify || true
  echo
  echo "To see the dialogs without a display, render them to PNG files:"
  echo "    scripts/render-dialogs.sh            # pictures in build/dialogs/"
  echo "To run the program itself, start this command from a desktop session"
  echo "(or with ssh -X)."
  exit 0
fi

status=0
build/bin/corvane || status=$?
echo "run.sh: the program's log is $stage/logs/Corvane.txt"
exit "$status"
