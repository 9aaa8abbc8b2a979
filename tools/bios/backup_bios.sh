#!/bin/sh
# backup_bios.sh FOLDER
#
# Saves the BIOS NVRAM image of this server as FOLDER/biosnvram.bin. Corvane
# runs it from its tool folder with /bin/sh during a backup of the two-module
# series; a status other than 0 fails the BIOS part of the backup.
#
# This is the sample shipped with Corvane. It copies the image named by the
# environment variable CORVANE_BIOS_NVRAM (scripts/run.sh points it at the
# simulated BMC's "bios-nvram.bin" in its state folder). A site replaces the
# copy below by the call of its server maker's NVRAM dump tool, which must
# leave the image as FOLDER/biosnvram.bin and end when it is done.
set -eu

if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: backup_bios.sh FOLDER" >&2
  exit 2
fi
folder=${1%/}
image=${CORVANE_BIOS_NVRAM:-}
if [ -z "$image" ] || [ ! -f "$image" ]; then
  echo "backup_bios.sh: no BIOS NVRAM image (CORVANE_BIOS_NVRAM names none)" >&2
  exit 1
fi

# The image may hold passwords: owner-only, and complete before it has its
# name.
umask 077
part="$folder/biosnvram.bin.part"
cp -- "$image" "$part"
mv -f -- "$part" "$folder/biosnvram.bin"
