#!/bin/sh
# Runs the command with LUMOR_READ_ONLY_FOLDER naming a read-only bind mount, which refuses
# writes to root as well. Call inside a mount namespace of its own (unshare --mount).
# With "windows" first, the folder is given as wine's Z: path.
set -eu
style=$1
shift
folder=$(mktemp -d)
trap 'umount "$folder" 2>/dev/null; rmdir "$folder"' EXIT
mount --bind "$folder" "$folder"
mount -o remount,ro,bind "$folder" "$folder"
if [ "$style" = windows ]; then
  LUMOR_READ_ONLY_FOLDER="Z:$(printf %s "$folder" | tr / '\\')"
else
  LUMOR_READ_ONLY_FOLDER=$folder
fi
export LUMOR_READ_ONLY_FOLDER
"$@"
