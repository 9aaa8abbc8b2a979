#!/usr/bin/env bash
# Integration test on a real Linux kernel's IPMI driver.
#
# Boots the Debian distribution kernel under qemu with qemu's emulated BMC on
# a KCS interface, loads the kernel's IPMI driver (ipmi_msghandler,
# ipmi_devintf, ipmi_si) in a small initramfs, and runs there, through the
# real /dev/ipmi0:
#   - corvane-identify: identification of the BMC by the core library;
#   - corvane-bridge-check: a request bridged by the command core (Send
#     Message / Get Message) to the controller at IPMB address 0x40 on
#     channel 0, which qemu's BMC answers, and one to an address where no
#     controller answers.
# The VM's serial console is shown and kept in build/kernel-test/console.log.
#
#   tests/kernel/run.sh [--bench [N]] [--build DIR] [--timeout SECONDS]
#
#   --bench [N]   after the checks, run the request benchmark (bench/ipmi-requests)
#                 in the VM with N requests per figure (default 200), with
#                 ipmitool's same requests for comparison
#   --build DIR   the build folder (default build/; configured when missing)
#   --timeout S   bound on the VM's run (default 300 s; qemu is stopped then)
#
# Installs what is missing from Debian (qemu-system-x86, linux-image-amd64,
# busybox-static, cpio, kmod; ipmitool with --bench), quietly. Uses KVM when /dev/kvm can
# be used, else software emulation.
#
# Exit status: 0 every check passed; 1 a check failed or the VM did not
# finish; 77 qemu or the kernel cannot be installed on this machine (the test
# did not run).
set -euo pipefail
cd "$(dirname "$0")/../.."
PATH=$PATH:/usr/sbin:/sbin  # modprobe, for a user whose PATH lacks them

build=build
bench=""
timeout=300
while [ $# -gt 0 ]; do
  case "$1" in
    --bench)
      bench=200
      if [ $# -gt 1 ] && [[ "$2" =~ ^[0-9]+$ ]]; then bench=$2; shift; fi ;;
    --build) build=$2; shift ;;
    --timeout) timeout=$2; shift ;;
    -h|--help) sed -n '2,30p' "$0"; exit 0 ;;
    *) echo "kernel-test: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done

say() { echo "kernel-test: $*"; }

# ---------------------------------------------------------------- packages
packages=(qemu-system-x86 linux-image-amd64 busybox-static cpio kmod)
[ -n "$bench" ] && packages+=(ipmitool)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
      say "SKIPPED: installing ${missing[*]} needs root"; exit 77
    fi
  fi
  say "installing ${missing[*]}"
  log=$(mktemp)
  if ! { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq \
         --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    rm -f "$log"
    say "SKIPPED: qemu and the distribution kernel cannot be installed on this machine"
    exit 77
  fi
  rm -f "$log"
fi

# The kernel that linux-image-amd64 brings (it depends on linux-image-VERSION).
kver=$(dpkg-query -W -f='${Depends}' linux-image-amd64 | grep -o 'linux-image-[^ ,]*' | head -n 1)
kver=${kver#linux-image-}
kernel=/boot/vmlinuz-$kver
if [ -z "$kver" ] || [ ! -f "$kernel" ] || [ ! -d "/lib/modules/$kver" ]; then
  say "SKIPPED: no usable kernel image for linux-image-amd64 (${kernel:-?})"
  exit 77
fi

# ---------------------------------------------------------------- programs
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target corvane-identify corvane-bridge-check ipmi-requests >/dev/null
bin=$(cd "$build/bin" && pwd)

# ---------------------------------------------------------------- initramfs
work=$build/kernel-test
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
tree=$work/root
mkdir -p "$tree"/{bin,dev,proc,sys,tmp,modules,opt/corvane/bin}

cp /bin/busybox "$tree/bin/busybox"
install -m 0755 tests/kernel/init "$tree/init"

# The driver's modules with what they depend on, decompressed, and the order
# in which init loads them (dependencies first).
for module in ipmi_msghandler ipmi_devintf ipmi_si; do
  modprobe -S "$kver" --show-depends "$module" | awk '$1 == "insmod" { print $2 }'
done | awk '!seen[$0]++' >"$work/modules.txt"
: >"$tree/modules/order"
while read -r path; do
  name=$(basename "$path")
  case "$name" in
    *.ko.xz)  name=${name%.xz};  xz -dc "$path" >"$tree/modules/$name" ;;
    *.ko.zst) name=${name%.zst}; zstd -qdc "$path" >"$tree/modules/$name" ;;
    *.ko.gz)  name=${name%.gz};  gzip -dc "$path" >"$tree/modules/$name" ;;
    *)        cp "$path" "$tree/modules/$name" ;;
  esac
  echo "$name" >>"$tree/modules/order"
done <"$work/modules.txt"
for module in ipmi_msghandler ipmi_devintf ipmi_si; do
  [ -f "$tree/modules/$module.ko" ] || { say "FAILED: module $module not found for $kver"; exit 1; }
done

# A program and the shared libraries ldd names: the project's libraries beside
# the programs (they are found through $ORIGIN), the system's at their paths.
copy_program() {
  local program=$1 destination=$2
  cp "$program" "$tree$destination/"
  ldd "$program" | awk '/=> \// { print $3 } /^\t\// { print $1 }' | while read -r lib; do
    local target=$tree$lib
    [ "$(dirname "$lib")" = "$bin" ] && target=$tree/opt/corvane/bin/$(basename "$lib")
    if [ ! -e "$target" ]; then
      mkdir -p "$(dirname "$target")"
      cp -L "$lib" "$target"
    fi
  done
}
for program in corvane-identify corvane-bridge-check ipmi-requests; do
  copy_program "$bin/$program" /opt/corvane/bin
done
if [ -n "$bench" ] && command -v ipmitool >/dev/null; then
  mkdir -p "$tree/usr/bin"
  copy_program "$(command -v ipmitool)" /usr/bin
fi
strip --strip-unneeded "$tree"/opt/corvane/bin/* 2>/dev/null || true

(cd "$tree" && find . -print0 | cpio --null -o -H newc --quiet | gzip -1) >"$work/initramfs.gz"
# Debian's kernel images are readable by root only.
if [ ! -r "$kernel" ]; then
  sudo cat "$kernel" >"$work/vmlinuz"
  kernel=$work/vmlinuz
fi
say "kernel $kver, initramfs $(du -h "$work/initramfs.gz" | cut -f1)"

# ---------------------------------------------------------------- boot
# KVM only with the processor's virtualisation (vmx/svm): some virtual
# machines offer /dev/kvm without it, and a guest started there never boots.
accel=(-accel tcg)
if [ -r /dev/kvm ] && [ -w /dev/kvm ] && grep -qwE 'vmx|svm' /proc/cpuinfo; then
  accel=(-accel kvm -accel tcg -cpu max)  # qemu falls back to tcg when KVM refuses
fi
append="console=ttyS0 quiet panic=-1"
[ -n "$bench" ] && append="$append corvane.bench=$bench"

console=$work/console.log
say "booting (bound: $timeout s)"
start=$(date +%s)
set +e
timeout --kill-after=10 "$timeout" qemu-system-x86_64 \
  "${accel[@]}" -m 512M -smp 1 -nographic -no-reboot -nic none \
  -kernel "$kernel" -initrd "$work/initramfs.gz" -append "$append" \
  -device ipmi-bmc-sim,id=bmc0,device_id=0x20,product_id=0x1234,fwrev1=1,fwrev2=0x05 \
  -device isa-ipmi-kcs,bmc=bmc0 \
  </dev/null 2>&1 | sed -u 's/\r//g; s/\x1bc//g; s/\x1b\[[0-9;?]*[A-Za-z]//g' | tee "$console"
qemu_status=${PIPESTATUS[0]}
set -e
say "the VM ran $(( $(date +%s) - start )) s"

end=$(grep -a '^KERNEL-TEST-END ' "$console" | tail -n 1 || true)
if [ -z "$end" ]; then
  if [ "$qemu_status" -eq 124 ] || [ "$qemu_status" -eq 137 ]; then
    say "FAILED: the VM did not finish within $timeout s"
  else
    say "FAILED: the VM ended (qemu status $qemu_status) before the checks finished"
  fi
  exit 1
fi
passed=$(echo "$end" | sed -n 's/.*passed=\([0-9]*\).*/\1/p')
failed=$(echo "$end" | sed -n 's/.*failed=\([0-9]*\).*/\1/p')
if [ -n "$bench" ] && ! grep -aq '^BENCHMARK-END' "$console"; then
  say "FAILED: the benchmark did not finish"
  exit 1
fi
if [ "${failed:-1}" -ne 0 ] || [ "${passed:-0}" -eq 0 ]; then
  say "FAILED: $failed of $((passed + failed)) checks failed (console: $console)"
  exit 1
fi
say "all $passed checks passed on kernel $kver"
