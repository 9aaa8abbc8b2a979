#!/usr/bin/env bash
# Installs the Debian packages that building and testing Corvane need, and
# only those that are missing. Quiet when everything is there already.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev
  libjson-c-dev libzip-dev
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools
  libgl-dev fonts-noto-cjk
  zip unzip
  clang-tidy clang-format
  dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo="sudo"
  else
    echo "bootstrap: these packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
  fi
fi

echo "bootstrap: installing ${missing[*]}"
log=$(mktemp)
if ! $sudo apt-get update -qq >"$log" 2>&1; then
  echo "bootstrap: apt-get update failed:" >&2
  tail -n 20 "$log" >&2
  exit 1
fi
if ! DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >"$log" 2>&1; then
  echo "bootstrap: could not install the packages; apt-get said:" >&2
  tail -n 20 "$log" >&2
  for p in "${missing[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' \
      || echo "bootstrap: still missing: $p" >&2
  done
  exit 1
fi
rm -f "$log"
