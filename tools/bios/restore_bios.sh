#!/bin/sh
# restore_bios.sh FOLDER
#
# Writes FOLDER/biosnvram.bin back into the BIOS NVRAM of this server.
# Corvane runs it from its tool folder with /bin/sh during a restore of the
# two-module series; a status other than 0 fails the BIOS part of the
# restore.
#
# This is the sample shipped with Corvane. It copies the image over the one
# named by the environment variable CORVANE_BIOS_NVRAM (scripts/run.sh points
# it at the simulated BMC's "bios-nvram.bin" in its state folder). A site
# replaces the copy below by the call of its server maker's NVRAM write tool,
# which must end when it is done.
set -eu

if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: restore_bios.sh FOLDER" >&2
  exit 2
fi
source=${1%/}/biosnvram.bin
image=${CORVANE_BIOS_NVRAM:-}
if [ -z "$image" ]; then
  echo "restore_bios.sh: CORVANE_BIOS_NVRAM names no BIOS NVRAM image" >&2
  exit 1
fi
if [ ! -f "$source" ]; then
  echo "restore_bios.sh: $source is missing" >&2
  exit 1
fi

umask 077
part="$image.part"
cp -- "$source" "$part"
mv -f -- "$part" "$image"
